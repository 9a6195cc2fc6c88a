// kelvra-fit run as a hostile but realistic user would: exit code 0 only when
// the output holds what was asked for; otherwise exit 2, one line naming the
// place and the reason, and nothing half-written left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "data_file_reader.h"
#include "data_file_writer.h"
#include "run_command.h"

namespace fs = std::filesystem;

namespace {

std::string example(const std::string& name) {
    return std::string(KELVRA_EXAMPLES_DIR) + "/" + name;
}

const std::string kShippedData = std::string(KELVRA_BINARY_DIR) + "/share/kelvra/kelvra.dat";

// A client file with these thresholds (HL, insert earphone) and extra fields.
std::string client_json(const std::string& age, const std::string& thresholds,
                        const std::string& extra = "") {
    return "{\"age_months\": " + age +
           ", \"assessment\": {\"transducer\": \"insert-foamtip\", \"thresholds\": [" + thresholds +
           "]" + extra + "}}";
}

const char* kFourThresholds =
    R"({"frequency": 500, "level": 40}, {"frequency": 1000, "level": 45},
       {"frequency": 2000, "level": 50}, {"frequency": 4000, "level": 60})";

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A data file cut short or with bytes overwritten is refused and nothing is
// fitted or written: the shipped file because its digest no longer matches, a
// file without a digest naming the first table the library reads that it lacks.
TEST(KelvraFitTrust, DamagedDataFileIsRefusedNamingTheMissingTable) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string shipped = read_text(kShippedData);
    ASSERT_GT(shipped.size(), 10000u);
    std::vector<kelvra_pack::Record> records;
    std::string error;
    ASSERT_TRUE(
        kelvra_pack::read_data_file(kShippedData, kelvra_pack::build_key(), &records, &error))
        << error;
    const std::vector<std::uint8_t> bytes =
        kelvra_pack::build_data_file(records, kelvra_pack::build_key());
    const std::string unchecked(bytes.begin(), bytes.end());
    auto overwrite = [](std::string s) {
        for (std::size_t i = 100; i < 164; ++i) s[i] = '\xff';  // inside "6cct", stored first
        return s;
    };
    const struct {
        std::string name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"third", shipped.substr(0, shipped.size() / 3), "digest #crc does not match the records"},
        {"overwritten", overwrite(shipped), "digest #crc does not match the records"},
        // Records are stored sorted by name; the first third ends before "T".
        {"third-unchecked", unchecked.substr(0, unchecked.size() / 3),
         "lacks the table \"Tarvik5_Matrix_HL_RESPL\""},
        {"overwritten-unchecked", overwrite(unchecked), "the table \"6cct\" is damaged"},
    };
    write_text(dir + "/in.csv", "age_months,hl_500,hl_1000,hl_2000\n600,40,50,60\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(dir + "/" + c.name);
        write_text(dir + "/" + c.name + "/kelvra.dat", c.bytes);
        const std::string data = "--data " + dir + "/" + c.name + " ";
        const CommandResult one = run_fit(data + example("adult-sloping-bte.json"));
        EXPECT_EQ(one.exit_code, 2);
        EXPECT_TRUE(one.out.empty()) << one.out;
        EXPECT_NE(one.err.find(c.name + "/kelvra.dat: " + c.message), std::string::npos) << one.err;
        const CommandResult batch =
            run_fit(data + "batch " + dir + "/in.csv -o " + dir + "/out.csv");
        EXPECT_EQ(batch.exit_code, 2);
        EXPECT_NE(batch.err.find(c.message), std::string::npos) << batch.err;
        EXPECT_FALSE(fs::exists(dir + "/out.csv"));
    }
}

// Clients the library can never prescribe for are refused when read, with the
// place and the reason; a fit that yields no targets all the same is a
// failure too (in batch: a row error under --on-error).
TEST(KelvraFitTrust, NoTargetsIsAFailureWithItsReason) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {client_json("0", kFourThresholds), "/age_months: expected an integer from 1 to 65535"},
        {client_json("600", R"({"frequency": 1000, "level": 40})"),
         "/assessment/thresholds: no targets: fewer than two thresholds"},
        {client_json("600", R"({"frequency": 100, "level": 40}, {"frequency": 9000, "level": 50},
                              {"frequency": 7000, "level": 50})"),
         "/assessment/thresholds: no targets: fewer than two thresholds"},
        {client_json("600", kFourThresholds, R"(, "ucl": [{"frequency": 1000, "level": 100}])"),
         "/assessment/ucl: no targets: a measured UCL needs levels at two or more"},
        {client_json("600", kFourThresholds,
                     R"(, "ucl": [{"frequency": 500, "level": 20}, {"frequency": 1000, "level": 20},
                                  {"frequency": 2000, "level": 20}, {"frequency": 4000, "level": 20}])"),
         "no targets: UCL below threshold at every frequency"},
    };
    for (const auto& c : cases) {
        write_text(dir + "/c.json", c.json);
        const CommandResult r = run_fit(dir + "/c.json");
        EXPECT_EQ(r.exit_code, 2) << c.json;
        EXPECT_TRUE(r.out.empty()) << c.json;
        EXPECT_NE(r.err.find("c.json: " + c.message), std::string::npos) << c.json << "\n" << r.err;
    }

    write_text(dir + "/in.csv",
               "id,age_months,hl_500,hl_1000,hl_2000,ucl_500,ucl_1000\n"
               "a,600,40,50,60,,\n"
               "b,,40,50,60,,\n"
               "c,600,40,,,,\n"
               "d,600,60,60,60,30,30\n"
               "e,0,40,50,60,,\n");
    const CommandResult stop = run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv");
    EXPECT_EQ(stop.exit_code, 2);
    EXPECT_NE(stop.err.find("row 3, column age_months: empty, but the age is required"),
              std::string::npos)
        << stop.err;
    EXPECT_FALSE(fs::exists(dir + "/out.csv"));
    const CommandResult skip =
        run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv --on-error skip");
    EXPECT_EQ(skip.exit_code, 0) << skip.err;
    for (const char* line :
         {"skipped row 3, column age_months: empty", "skipped row 4, thresholds: no targets",
          "skipped row 5: no targets: UCL below threshold at every frequency",
          "skipped row 6, column age_months: expected an integer from 1 to 65535, got \"0\"",
          "1 client fitted, 4 rows skipped"})
        EXPECT_NE(skip.err.find(line), std::string::npos) << line << "\n" << skip.err;
    const std::string out = read_text(dir + "/out.csv");
    EXPECT_NE(out.find("\na,targets@average speech,1000,"), std::string::npos);
    EXPECT_EQ(out.find("\nd,"), std::string::npos);

    // Every row skipped: nothing was fitted, and that is no success.
    write_text(dir + "/bad.csv", "age_months,hl_1000\n600,40\n");
    const CommandResult none =
        run_fit("batch " + dir + "/bad.csv -o " + dir + "/none.csv --on-error skip");
    EXPECT_EQ(none.exit_code, 2);
    EXPECT_NE(none.err.find("no client fitted: every row was skipped"), std::string::npos)
        << none.err;
    EXPECT_FALSE(fs::exists(dir + "/none.csv"));
}

// A file name that is not UTF-8 becomes the id in every output, which stays
// valid UTF-8; client files that would take the machine's memory are refused
// unread; too many threads are an error or fall back, never a crash.
TEST(KelvraFitTrust, HostileInputsEndInOneLineNeverACrash) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string latin1 = dir + "/J\xF6rg.json";  // ISO-8859-1 o-umlaut
    write_text(latin1, client_json("600", kFourThresholds));
    for (const char* output : {"json", "csv", "table"}) {
        const CommandResult r = run_fit(std::string("--output ") + output + " --plot " + dir +
                                        "/p.svg '" + latin1 + "'");
        ASSERT_EQ(r.exit_code, 0) << output << ": " << r.err;
        EXPECT_NE(r.out.find("J\xEF\xBF\xBDrg"), std::string::npos) << output;  // U+FFFD
        EXPECT_EQ(r.out.find("J\xF6rg"), std::string::npos) << output;
        if (std::string(output) == "json") {
            EXPECT_EQ(nlohmann::json::parse(r.out)["id"], "J\xEF\xBF\xBDrg");
        }
        EXPECT_NE(read_text(dir + "/p.svg").find("</svg>"), std::string::npos);
    }

    write_text(dir + "/huge.json", client_json("600", kFourThresholds) + std::string(1 << 20, ' '));
    write_text(dir + "/deep.json", std::string(100000, '[') + std::string(100000, ']'));
    const struct {
        std::string args;
        std::string message;
        int lines;  // the option parser adds a line pointing at --help
    } cases[] = {
        {dir + "/huge.json", "huge.json: a client file is at most 1048576 bytes", 1},
        {dir + "/deep.json",
         "deep.json: /0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"
         "0/0/0/0: nested deeper than 32 levels",
         1},
        {"batch " + example("batch-clinic.csv") + " -o " + dir + "/o.csv --threads 100000",
         "--threads: Value 100000 not in range 0 to 1024", 2},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_fit(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.lines) << r.err;
        EXPECT_FALSE(fs::exists(dir + "/o.csv"));
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Address space for a few thread stacks only: the batch starts what it
    // can and writes the same file as on one thread.
    ASSERT_EQ(
        run_fit("batch " + example("batch-clinic.csv") + " -o " + dir + "/one.csv --threads 1")
            .exit_code,
        0);
    const CommandResult few =
        run_fit_after("ulimit -v 400000;", "batch " + example("batch-clinic.csv") + " -o " + dir +
                                               "/few.csv --threads 1000");
    EXPECT_EQ(few.exit_code, 0) << few.err;
    EXPECT_NE(few.err.find("of 1000 worker threads start; the batch goes on with"),
              std::string::npos)
        << few.err;
    EXPECT_EQ(read_text(dir + "/few.csv"), read_text(dir + "/one.csv"));
#endif
}

// A write that fails (a full device, a file-size limit) is exit 2 naming
// where the output went; a batch leaves the old output as it was.
TEST(KelvraFitTrust, FailedWritesAreFailures) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string client = example("adult-sloping-bte.json");
    const CommandResult full = run_fit_after("", client, "/dev/full");
    EXPECT_EQ(full.exit_code, 2);
    EXPECT_NE(full.err.find("standard output (/dev/full): cannot write (No space left on device)"),
              std::string::npos)
        << full.err;
    const CommandResult plot = run_fit("--plot /dev/full " + client);
    EXPECT_EQ(plot.exit_code, 2);
    EXPECT_NE(plot.err.find("/dev/full: cannot write the plot (No space left on device)"),
              std::string::npos)
        << plot.err;

    // 64 KB at most per file, a write beyond it fails instead of killing.
    const std::string limit = "trap '' XFSZ; ulimit -f 64;";
    write_text(dir + "/out.csv", "old output\n");
    const CommandResult batch = run_fit_after(
        limit, "batch " + example("batch-clinic.csv") + " -o " + dir + "/out.csv --all");
    EXPECT_EQ(batch.exit_code, 2);
    EXPECT_NE(batch.err.find("out.csv: cannot write the file (File too large)"), std::string::npos)
        << batch.err;
    EXPECT_EQ(read_text(dir + "/out.csv"), "old output\n");
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"out.csv"});
    const CommandResult table = run_fit_after(limit, "--output json " + client, dir + "/t.json");
    EXPECT_EQ(table.exit_code, 2);
    EXPECT_NE(table.err.find("t.json): cannot write (File too large)"), std::string::npos)
        << table.err;
}

// SIGINT and SIGTERM end a batch with 130 and 143: the temporary file is
// removed and the old output is as it was. The input is a pipe that the
// test feeds, so the run is surely in the middle when the signal comes.
TEST(KelvraFitTrust, InterruptedBatchLeavesTheOldOutput) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const kelvra_test::TempDataFolder temp;
        const std::string& dir = temp.path();
        const std::string fifo = dir + "/in.csv", out = dir + "/out.csv";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        write_text(out, "old output\n");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            freopen("/dev/null", "w", stderr);
            execl(KELVRA_FIT_EXE, KELVRA_FIT_EXE, "batch", fifo.c_str(), "-o", out.c_str(),
                  "--threads", "2", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::ofstream feed(fifo);
        feed << "id,age_months,hl_500,hl_1000,hl_2000\n";
        for (int i = 0; i < 300; ++i) feed << "p" << i << ",600,40,50,60\n";
        feed.flush();
        bool partial = false;
        for (int wait = 0; wait < 500 && !partial; ++wait) {
            for (const std::string& name : files_in(dir))
                partial = partial || name.rfind("out.csv.partial-", 0) == 0;
            if (!partial) usleep(10000);
        }
        EXPECT_TRUE(partial);
        usleep(50000);  // rows are being fitted and written
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(read_text(out), "old output\n");
        EXPECT_EQ(files_in(dir), (std::vector<std::string>{"in.csv", "out.csv"}));
    }
}

// Where a batch writes: beside the output, never onto a file it did not make,
// keeping the replaced file's mode (0600 when new), through a symbolic link,
// and never onto its own input.
TEST(KelvraFitTrust, BatchOutputFileRules) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string input = dir + "/in.csv";
    const std::string rows = "id,age_months,hl_500,hl_1000,hl_2000\na,600,40,50,60\n";
    write_text(input, rows);
    const auto mode_of = [](const std::string& path) {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    const auto batch = [&](const std::string& out) {
        return run_fit("batch " + input + " -o " + out);
    };

    // Someone else's OUT.partial is left alone.
    write_text(dir + "/new.csv.partial", "not ours\n");
    ASSERT_EQ(batch(dir + "/new.csv").exit_code, 0);
    EXPECT_EQ(read_text(dir + "/new.csv.partial"), "not ours\n");
    EXPECT_EQ(mode_of(dir + "/new.csv"), 0600u);
    EXPECT_EQ(read_text(dir + "/new.csv").rfind("client,quantity,frequency,level,unit\na,", 0), 0u);

    write_text(dir + "/shared.csv", "old\n");
    chmod((dir + "/shared.csv").c_str(), 0640);
    ASSERT_EQ(batch(dir + "/shared.csv").exit_code, 0);
    EXPECT_EQ(mode_of(dir + "/shared.csv"), 0640u);
    EXPECT_EQ(read_text(dir + "/shared.csv"), read_text(dir + "/new.csv"));

    fs::create_directories(dir + "/real");
    write_text(dir + "/real/target.csv", "old\n");
    fs::create_symlink(dir + "/real/target.csv", dir + "/link.csv");
    ASSERT_EQ(batch(dir + "/link.csv").exit_code, 0);
    EXPECT_TRUE(fs::is_symlink(dir + "/link.csv"));
    EXPECT_EQ(read_text(dir + "/real/target.csv"), read_text(dir + "/new.csv"));
    EXPECT_EQ(files_in(dir + "/real"), std::vector<std::string>{"target.csv"});

    fs::create_hard_link(input, dir + "/same.csv");
    fs::create_symlink(dir + "/nowhere.csv", dir + "/dangling.csv");
    const struct {
        std::string out;
        std::string message;
    } refused[] = {
        {input, "in.csv: is the input file"},
        {dir + "/same.csv", "same.csv: is the input file"},
        {dir + "/real", "real: is a directory"},
        {"/dev/null", "/dev/null: is not a regular file"},
        {dir + "/dangling.csv", "dangling.csv: is a symbolic link to nothing"},
    };
    const auto before = files_in(dir);
    for (const auto& c : refused) {
        const CommandResult r = batch(c.out);
        EXPECT_EQ(r.exit_code, 2) << c.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.out << "\n" << r.err;
    }
    EXPECT_EQ(read_text(input), rows);
    EXPECT_EQ(files_in(dir), before);
}

// Two values for one thing are an error naming both places, never a silent
// choice; messages say what is wrong where a user would look.
TEST(KelvraFitTrust, AmbiguousAndUnclearInputsAreNamed) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const struct {
        std::string file;
        std::string text;
        std::string message;
    } cases[] = {
        {"twice.json",
         "{\"age_months\": 600,\n \"assessment\": {\"transducer\": \"headphone\",\n"
         "  \"thresholds\": [" +
             std::string(kFourThresholds) + "]},\n \"age_months\": 700}",
         "twice.json: /age_months: key given twice in one object (lines 1 and 5)"},
        {"freq.json",
         client_json("600", std::string(kFourThresholds) + R"(, {"frequency": 1000, "level": 70})"),
         "freq.json: /assessment/thresholds/4/frequency: frequency 1000 given twice (also at "
         "/assessment/thresholds/1/frequency)"},
        {"hl.csv", "age_months,hl_500,hl_1000,hl_0500\n600,40,50,45\n",
         "hl.csv: header: column 2 \"hl_500\" and column 4 \"hl_0500\" both give the threshold at "
         "500 Hz"},
        {"bom.csv",
         "\xEF\xBB\xBF"
         "age_months,hl_500,hl_1000,hl\xC2\xA0\n600,40,50,45\n",
         "bom.csv: header, column 4: unknown column \"hl\\u{00A0}\""},
        {"tab.csv", "age_months,hl_500,hl_1000,hl_2000\t\x01\n600,40,50,45\n",
         "unknown column \"hl_2000\\x09\\x01\""},
        {"quote.csv", "id,age_months,hl_500,hl_1000\n\"a,600,40,50\nb\",600,40,50\n",
         "quote.csv: row 2: unterminated quote in field 1 (a quoted field ends on its own line"},
    };
    for (const auto& c : cases) {
        write_text(dir + "/" + c.file, c.text);
        const bool csv = c.file.find(".csv") != std::string::npos;
        const CommandResult r = run_fit(
            csv ? "batch " + dir + "/" + c.file + " -o " + dir + "/out.csv" : dir + "/" + c.file);
        EXPECT_EQ(r.exit_code, 2) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << "\n" << r.err;
        EXPECT_FALSE(fs::exists(dir + "/out.csv"));
    }
    // With the mark and no strange column, the header is read.
    write_text(dir + "/bom.csv",
               "\xEF\xBB\xBF"
               "age_months,hl_500,hl_1000\n600,40,50\n");
    EXPECT_EQ(run_fit("batch " + dir + "/bom.csv -o " + dir + "/out.csv").exit_code, 0);

    fs::create_directories(dir + "/client.json");
    const CommandResult folder = run_fit(dir + "/client.json");
    EXPECT_EQ(folder.exit_code, 2);
    EXPECT_NE(folder.err.find("client.json: is a directory"), std::string::npos) << folder.err;
    const CommandResult batch_folder = run_fit("batch " + dir + " -o " + dir + "/o.csv");
    EXPECT_EQ(batch_folder.exit_code, 2);
    EXPECT_NE(batch_folder.err.find(": is a directory"), std::string::npos) << batch_folder.err;
}

// No output replaces an input of the fit (by its name, a symbolic link or a
// hard link), and no output is named ambiguously: an empty name, -o and
// --plot on one file, an SVG under another image's name. Nothing is written.
TEST(KelvraFitTrust, NoWriterReplacesItsInput) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string client = read_text(example("adult-sloping-bte.json"));
    const std::string in = dir + "/c.json";
    write_text(in, client);
    fs::create_symlink(in, dir + "/link.json");
    fs::create_hard_link(in, dir + "/hard.json");
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--plot " + in, "c.json: is the input file; name another output (--plot)"},
        {"--plot " + dir + "/link.json", "link.json: is the input file; name another output"},
        {"--plot " + dir + "/hard.json", "hard.json: is the input file; name another output"},
        {"-o " + dir + "/hard.json", "hard.json: is the input file; name another output (-o)"},
        {"-o " + dir + "/link.json", "link.json: is the input file; name another output (-o)"},
        {"-o ''", "-o: an empty file name"},
        {"--plot ''", "--plot: an empty file name"},
        {"-o -", "-o: \"-\" names no file (leave -o out to write to standard output)"},
        {"--plot -", "--plot: \"-\" names no file"},
        {"--plot " + dir + "/out.png", "out.png: --plot writes an SVG image: name the file .svg"},
        {"-o " + dir + "/out.svg --plot " + dir + "/./out.svg", "-o and --plot name the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = run_fit(c.args + " " + in);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(read_text(in), client);
        EXPECT_EQ(files_in(dir), (std::vector<std::string>{"c.json", "hard.json", "link.json"}));
    }
    const CommandResult batch = run_fit("batch " + dir + "/in.csv -o ''");
    EXPECT_EQ(batch.exit_code, 2);
    EXPECT_NE(batch.err.find("-o: an empty file name"), std::string::npos) << batch.err;
    const CommandResult dash = run_fit("batch " + dir + "/in.csv -o -");
    EXPECT_EQ(dash.exit_code, 2);
    EXPECT_NE(dash.err.find("-o: \"-\" names no file (a batch writes a file)"), std::string::npos)
        << dash.err;
}
