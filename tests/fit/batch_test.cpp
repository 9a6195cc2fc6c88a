// Batch fitting: good and bad rows under both error policies, and the same
// results on one thread and on many.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_command.h"

namespace {

// Rows are counted with the header as row 1, so client b is row 3 and client d row 5. Those two
// are the bad ones: b has a word in place of a level, d a style that is not known.
const char* kInput =
    "id,age_months,transducer,hl_500,hl_1000,hl_2000,hl_4000,style,circuit,binaural\n"
    "a,600,insert-foamtip,30,40,50,60,bte,compression,yes\n"
    "b,600,insert-foamtip,30,40,fifty,60,bte,compression,no\n"
    "c,96,headphone,40,45,50,55,ite,linear,no\n"
    "d,600,insert-foamtip,30,40,50,60,tube,compression,no\n"
    "e,720,soundfield-0,20,30,45,65,bte,compression,no\n";

// Collects the output lines whose first field is exactly `id`. The comma belongs to the prefix, so
// "a" does not pick up a client "ab". An id with no lines gives an empty string.
std::string lines_of_client(const std::string& csv, const std::string& id) {
    std::string out, line;
    std::istringstream in(csv);
    while (std::getline(in, line)) {
        if (line.rfind(id + ",", 0) == 0) out += line + "\n";
    }
    return out;
}

}  // namespace

TEST(KelvraFitBatch, StopPolicyNamesTheFirstBadRowAndWritesNothing) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    write_text(dir + "/in.csv", kInput);
    const CommandResult r = run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("row 3, column hl_2000: expected a level in dB"), std::string::npos)
        << r.err;
    // Client a precedes the bad row and is valid, yet its results must not reach the disk either.
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.csv.partial"));
}

TEST(KelvraFitBatch, SkipPolicyReportsEveryBadRowAndFitsTheRest) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    write_text(dir + "/in.csv", kInput);
    const CommandResult r =
        run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv --on-error skip --threads 3");
    // Skipped rows do not make the run a failure as long as some client was fitted. The assertion
    // ends the test here because the checks below read the output file.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("skipped row 3, column hl_2000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skipped row 5, column style: unknown style \"tube\""), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("3 clients fitted, 2 rows skipped"), std::string::npos) << r.err;
    const std::string out = read_text(dir + "/out.csv");
    EXPECT_EQ(out.rfind("client,quantity,frequency,level,unit\n", 0), 0u);
    for (const char* id : {"a", "c", "e"}) {
        // The prefix stops before the level, so this proves that a target at 1000 Hz was written,
        // not what its value is.
        EXPECT_NE(lines_of_client(out, id).find(std::string(id) + ",targets@average speech,1000,"),
                  std::string::npos)
            << id;
    }
    EXPECT_TRUE(lines_of_client(out, "b").empty());
    EXPECT_TRUE(lines_of_client(out, "d").empty());
}

TEST(KelvraFitBatch, OneThreadAndManyGiveTheSameFile) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    std::string input = "id,age_months,hl_250,hl_500,hl_1000,hl_2000,hl_4000,channels\n";
    for (int i = 0; i < 700; ++i) {  // more than one chunk of rows
        // The differing moduli vary the clients from row to row. Row 699, for example, has age
        // 939, 19 dB at 250 Hz and 1 + 699 % 17 = 3 channels; the channel count runs from 1 to 17.
        input += "p" + std::to_string(i) + "," + std::to_string(240 + i) + "," +
                 std::to_string(10 + i % 30) + "," + std::to_string(20 + i % 40) + "," +
                 std::to_string(30 + i % 35) + "," + std::to_string(40 + i % 30) + "," +
                 std::to_string(50 + i % 25) + "," + std::to_string(1 + i % 17) + "\n";
    }
    write_text(dir + "/in.csv", input);
    ASSERT_EQ(run_fit("batch " + dir + "/in.csv -o " + dir + "/one.csv --threads 1").exit_code, 0);
    ASSERT_EQ(run_fit("batch " + dir + "/in.csv -o " + dir + "/many.csv --threads 4").exit_code, 0);
    const std::string one = read_text(dir + "/one.csv");
    // Guards the comparison below, which two empty or nearly empty files would also pass.
    EXPECT_GT(one.size(), 100000u);
    // Comparing the whole text means that neither the values nor the order of the rows may depend
    // on which thread finishes first.
    EXPECT_EQ(one, read_text(dir + "/many.csv"));
}

TEST(KelvraFitBatch, HeaderErrors) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    // The last case has a valid header: its first data row, row 2, carries three values for two
    // columns.
    const struct {
        const char* csv;
        const char* message;
    } cases[] = {
        {"", "empty input"},
        {"id,hl_500\nx,40\n", "missing the column \"age_months\""},
        {"age_months,weight,hl_500\n1,2,3\n", "unknown column \"weight\""},
        {"age_months,hl_500\n600,40,50\n", "row 2: expected 2 fields, got 3"},
    };
    for (const auto& c : cases) {
        // Each case replaces the previous input, since write_text truncates the file it opens.
        write_text(dir + "/in.csv", c.csv);
        const CommandResult r = run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv");
        EXPECT_EQ(r.exit_code, 2) << c.csv;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.csv << "\n  stderr: " << r.err;
    }
}
