/*
 * Checks the source parser by itself, then the pack command as a whole, called in process through
 * pack_main with both output streams captured. Parser tests pass a text straight in and compare
 * the message or the rows that come out. Command tests write sources into a folder of their own,
 * run build or dump, and compare status, text and files. One built file is also read back by the
 * library's loader, so writer and reader have to agree on the format.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "pack_cli.h"
#include "store/crc32c.h"
#include "store/data_location.h"
#include "store/named_tables.h"
#include "support/data_file.h"
#include "table_source.h"

namespace {

using kelvra_pack::Source_Table;

// Parses a text that must be refused and returns the message. The check inside does not stop the
// test, so a text wrongly accepted is printed here and then fails the caller's comparison as well.
// The name src.table given here is the prefix of the expected messages.
std::string parse_error(const std::string& text) {
    std::vector<Source_Table> tables;
    std::string error;
    EXPECT_FALSE(kelvra_pack::parse_table_source(text, "src.table", &tables, &error)) << text;
    return error;
}

TEST(PackSource, MalformedSourcesAreRejectedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The line in a message is where the parser noticed the problem. A missing 'end' is charged to
    // the line that opened the table, a missing derivation to the 'end' line, since only there is
    // the table complete. The row "100 1." is itself accepted: the error of that case comes two
    // lines later, at the repeated 200.
    const Case cases[] = {
        {"100 1\n", "src.table:1: expected 'table NAME', found '100'"},
        {"# c\nend\n", "src.table:2: expected 'table NAME', found 'end'"},
        {"table\n", "src.table:1: expected 'table NAME' with one name"},
        {"table A\n100 1\n", "src.table:1: table A has no 'end'"},
        {"table A\ntable B\n", "src.table:2: 'table' inside table A (no 'end')"},
        {"table A\n100\nend\n", "src.table:2: row at 100 Hz has no level"},
        {"table A\n70000 1\nend\n",
         "src.table:2: frequency '70000' is not an integer from 0 to 65535"},
        {"table A\n-5 1\nend\n", "src.table:2: frequency '-5' is not an integer from 0 to 65535"},
        {"table A\n100 abc\nend\n", "src.table:2: level 'abc' is not a finite decimal number"},
        {"table A\n100 nan\nend\n", "src.table:2: level 'nan' is not a finite decimal number"},
        {"table A\n100 0x10\nend\n", "src.table:2: level '0x10' is not a finite decimal number"},
        {"table A\n100 1e999\nend\n", "src.table:2: level '1e999' is not a finite decimal number"},
        {"table A\n100 1.\n200 2\n200 3\nend\n",
         "src.table:4: frequency 200 Hz does not follow 200 Hz in ascending order"},
        {"table A\n100 1 guessed\nend\n",
         "src.table:2: row status 'guessed' is not published, derived, designed or provisional"},
        {"table A\n100 1 published X++Y\nend\n",
         "src.table:2: source 'X++Y' must be ids joined by '+'"},
        {"table A\n100 1 published X Y\nend\n",
         "src.table:2: row has more than frequency, level, status and source"},
        {"table A\n100 1 derived X\nend\n",
         "src.table:3: table A has derived, designed or provisional rows but no 'derivation'"},
        {"table A\n100 1\nunit dB\nend\n", "src.table:3: header 'unit' after the first row"},
        {"table A\nunit dB\nunit dB\nend\n", "src.table:3: header 'unit' given twice"},
        {"table A\nquantity\nend\n", "src.table:2: header 'quantity' needs a value"},
        {"table A\n100 1\nend x\n", "src.table:3: 'end' takes nothing after it"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.message, parse_error(c.text));
}

TEST(PackSource, WellFormedSourceKeepsNamesAndExactLevels) {
    // Mixes CRLF and LF line ends, a trailing comment, a blank line, headers and a last row with
    // neither status nor source, all of which have to parse. The second table has no rows at all
    // and is still kept.
    const std::string text =
        "# two tables\r\n"
        "table First\r\n"
        "source    S1: a source\n"
        "unit      dB SPL   # trailing comment\n"
        "quantity  a quantity\n"
        "derivation mean of two\n"
        "status    published 2, derived 1\n"
        "\n"
        "0      0.1          published  S1\n"
        "250    18.363137    derived    S1+S2\n"
        "65535  -999.99\n"
        "end\n"
        "table Second_3.5mm\n"
        "end\n";
    std::vector<Source_Table> tables;
    std::string error;
    ASSERT_TRUE(kelvra_pack::parse_table_source(text, "ok.table", &tables, &error)) << error;
    ASSERT_EQ(2u, tables.size());
    EXPECT_EQ("First", tables[0].name);
    EXPECT_EQ(2u, tables[0].line);
    // The expected levels come from strtod on the same digits and are compared without a
    // tolerance, so a parser that rounds differently in the last bit fails. The frequencies 0 and
    // 65535 are the two ends of the accepted range.
    const std::vector<std::pair<std::uint16_t, double>> rows = {
        {0, std::strtod("0.1", nullptr)},
        {250, std::strtod("18.363137", nullptr)},
        {65535, std::strtod("-999.99", nullptr)}};
    EXPECT_EQ(rows, tables[0].rows);
    EXPECT_EQ("Second_3.5mm", tables[1].name);
    EXPECT_TRUE(tables[1].rows.empty());
}

// Gives each test a fresh folder and a fresh pair of streams, since the framework builds a new
// fixture object per test. TearDown releases the loaded store, which is not a member and would
// otherwise stay current for the next test.
class PackCommand : public ::testing::Test {
  protected:
    void TearDown() override { kelvra_test::unload_store(); }

    // Binary mode keeps the bytes as given on every platform. The stream is a temporary that
    // closes at the end of its statement, so the file is complete before its path is returned.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = folder_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs the command and returns its exit status. Both streams are emptied first, so after a
    // call they hold the text of that run alone; compare them before running again.
    int run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return kelvra_pack::pack_main(args, out_, err_);
    }

    kelvra_test::TempDataFolder folder_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(PackCommand, BuildWritesAFileTheLibraryLoadsAndDumpLists) {
    const std::string a = write("a.table", "table Tab_A\n250 1.25\n1000 -3.5\nend\n");
    const std::string b = write("b.table", "table Tab_B\n500 0.1\nend\ntable Empty\nend\n");
    const std::string out = folder_.path() + "/kelvra.dat";
    // The output option stands between two sources here: its place does not matter, and the tables
    // keep the order in which their sources are named.
    ASSERT_EQ(0, run({"build", a, "-o", out, b})) << err_.str();
    // 4 (total) + 16 (digest record) + 13 + 32 + 13 + 16 + 13 + 0 = 107, padded to 112.
    EXPECT_EQ("wrote " + out + ": 3 tables, 112 bytes\n", out_.str());

    // The loader is given the folder, not the file, so the output above has to carry the file name
    // the library looks for.
    ASSERT_EQ(0, kelvra::load_reference_data(folder_.path().c_str()));
    kelvra::Level_List_Ptr tab(kelvra::find_named_table("Tab_B"));
    ASSERT_TRUE(tab);
    ASSERT_EQ(1u, kelvra::level_list_count(tab.get()));
    EXPECT_EQ(500, kelvra::level_list_first(tab.get())->frequency);
    EXPECT_EQ(std::strtod("0.1", nullptr), kelvra::level_list_first(tab.get())->level);

    // The digest record is not listed or counted: the file holds four records, but the count says
    // 3. One element is written in the singular.
    const std::string listing =
        "Tab_A: 2 elements\n  250 1.25\n  1000 -3.5\n"
        "Tab_B: 1 element\n  500 0.1\n"
        "Empty: 0 elements\n"
        "3 records\n";
    ASSERT_EQ(0, run({"dump", out})) << err_.str();
    const std::vector<kelvra_pack::Record> tables = {
        {"Tab_A", kelvra_pack::level_table_value({{250, 1.25}, {1000, -3.5}})},
        {"Tab_B", kelvra_pack::level_table_value({{500, std::strtod("0.1", nullptr)}})},
        {"Empty", {}}};
    // Works the digest out again from the table records alone, because the digest record does not
    // cover itself.
    const std::vector<std::uint8_t> plain = kelvra_pack::records_plaintext(tables);
    // Room for "0x", eight digits and the terminating zero: 2 + 8 + 1 = 11.
    char crc[11];
    // The first four bytes are the total, which the digest leaves out, so the sum starts at byte 4
    // with the first record.
    std::snprintf(crc, sizeof crc, "0x%08x", kelvra::crc32c(plain.data() + 4, plain.size() - 4));
    EXPECT_EQ(listing + "digest #crc " + crc + " holds\n", out_.str());
}

// Dump tells whether the digest holds; a file whose digest does not match is
// still listed, and the dump fails.
TEST_F(PackCommand, DumpChecksTheDigest) {
    // The plaintext with its level changed, enciphered again: the digest record
    // still holds the old digest.
    auto records =
        kelvra_pack::with_digest({{"Tab_A", kelvra_pack::level_table_value({{250, 1.25}})}});
    // with_digest puts its record first, so the table moves to index 1. The digest is stored with
    // its lowest byte first and is put together here byte by byte, which gives the same number on
    // any host.
    const std::uint32_t stored = static_cast<std::uint32_t>(records[0].value[0]) |
                                 static_cast<std::uint32_t>(records[0].value[1]) << 8 |
                                 static_cast<std::uint32_t>(records[0].value[2]) << 16 |
                                 static_cast<std::uint32_t>(records[0].value[3]) << 24;
    // One element replaces one element, so the lengths and the total stay as they were and only
    // the digest can reveal the change.
    records[1].value = kelvra_pack::level_table_value({{250, 2.5}});
    const std::string damaged = folder_.path() + "/damaged.dat";
    std::string error;
    ASSERT_TRUE(kelvra_pack::write_file(
        damaged, kelvra_pack::build_data_file(records, kelvra_test::data_key()), &error));
    // The digest the altered record would need, which the message must show beside the stored one.
    const std::vector<std::uint8_t> plain = kelvra_pack::records_plaintext({records[1]});
    char digests[64];
    std::snprintf(digests, sizeof digests, "it holds 0x%08x, they give 0x%08x", stored,
                  kelvra::crc32c(plain.data() + 4, plain.size() - 4));
    const std::string mismatch = std::string("digest #crc does not match the records (") + digests +
                                 "): the file is damaged";
    // The mismatch appears twice: at the end of the listing, and on the error stream with the
    // program and file name in front.
    ASSERT_EQ(1, run({"dump", damaged}));
    EXPECT_EQ("Tab_A: 1 element\n  250 2.5\n1 record\n" + mismatch + "\n", out_.str());
    EXPECT_EQ("kelvra-pack: " + damaged + ": " + mismatch + "\n", err_.str());

    // A file written without a digest record has nothing to be compared with, so the dump says so
    // and still succeeds with status 0.
    const std::string legacy = folder_.path() + "/legacy.dat";
    ASSERT_TRUE(kelvra_pack::write_file(
        legacy, kelvra_pack::build_data_file({records[1]}, kelvra_test::data_key()), &error));
    ASSERT_EQ(0, run({"dump", legacy})) << err_.str();
    EXPECT_EQ(
        "Tab_A: 1 element\n  250 2.5\n1 record\nno digest record: the file cannot be checked\n",
        out_.str());
}

TEST_F(PackCommand, FailuresExitNonZeroWithAClearMessage) {
    const std::string good = write("good.table", "table Dup\n250 1\nend\n");
    const std::string again = write("again.table", "# same name\n\ntable Dup\nend\n");
    const std::string bad = write("bad.table", "table X\n250 one\nend\n");
    const std::string none = write("none.table", "# nothing here\n");
    // Forty bytes are five whole blocks of 8, so the file is refused for what it deciphers to and
    // not for an odd length.
    const std::string garbage = write("garbage.dat", std::string(40, 'g'));
    const std::string out = folder_.path() + "/out.dat";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 1 means that the work failed; a wrong command line gives 2 and is tried further down.
    // The source passed to dump is refused with the same message as the garbage, since neither
    // yields a record.
    const Case cases[] = {
        {{"build", good, again, "-o", out},
         1,
         "kelvra-pack: " + again + ":3: table Dup is defined twice (first at " + good + ":1)\n"},
        {{"build", good, bad, "-o", out},
         1,
         "kelvra-pack: " + bad + ":2: level 'one' is not a finite decimal number\n"},
        {{"build", none, "-o", out}, 1, "kelvra-pack: the sources hold no table\n"},
        {{"build", folder_.path() + "/missing.table", "-o", out},
         1,
         "kelvra-pack: " + folder_.path() + "/missing.table: cannot open the file\n"},
        {{"dump", folder_.path() + "/missing.dat"},
         1,
         "kelvra-pack: " + folder_.path() + "/missing.dat: cannot open the file\n"},
        {{"dump", garbage},
         1,
         "kelvra-pack: " + garbage +
             ": no record found (empty, damaged, or enciphered with another key)\n"},
        {{"dump", good},
         1,
         "kelvra-pack: " + good +
             ": no record found (empty, damaged, or enciphered with another key)\n"},
    };
    for (const Case& c : cases) {
        // Reads two arguments, so each case in this table needs at least two; the shorter command
        // lines have a loop of their own.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(c.status, run(c.args));
        EXPECT_EQ(c.message, err_.str());
    }
    // All the failing builds above name this same output, so one look after the loop covers them.
    EXPECT_FALSE(std::ifstream(out).good()) << "a failed build leaves no file";

    // The output never replaces a source: by its name, a symbolic link or a hard link.
    const std::string link = folder_.path() + "/link.table", hard = folder_.path() + "/hard.table";
    std::vector<std::string> names{good, hard};
    std::filesystem::create_hard_link(good, hard);
    // Symbolic links need a privilege on Windows (Wine has none): there the
    // name and the hard link are tried.
    std::error_code no_symlink;
    // This overload reports through the error code instead of throwing, so a platform that refuses
    // the link just leaves it out of the names tried.
    std::filesystem::create_symlink(good, link, no_symlink);
    if (!no_symlink) names.push_back(link);
#if !defined(_WIN32)
    EXPECT_FALSE(no_symlink) << no_symlink.message();
#endif
    for (const std::string& same : names) {
        SCOPED_TRACE(same);
        EXPECT_EQ(1, run({"build", good, "-o", same}));
        EXPECT_EQ("kelvra-pack: " + same + ": is the source " + good + "; name another output\n",
                  err_.str());
        // Reads the source itself and not the name given as output, so a write that went through a
        // link would show here too.
        std::ifstream in(good);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "table Dup\n250 1\nend\n");
    }

    // The empty list is a call with no arguments, and the empty string after -o is an output
    // without a name.
    const std::vector<std::string> usage_errors[] = {{},
                                                     {"pack"},
                                                     {"build", good},
                                                     {"build", "-o", out},
                                                     {"build", good, "-o"},
                                                     {"build", good, "-o", ""},
                                                     {"build", good, "-x", "-o", out},
                                                     {"dump"},
                                                     {"dump", good, good}};
    for (const auto& args : usage_errors) {
        EXPECT_EQ(2, run(args));
        EXPECT_NE(std::string::npos, err_.str().find("usage: kelvra-pack")) << err_.str();
    }
    for (const char* flag : {"-V", "--version"}) {
        EXPECT_EQ(0, run({flag}));
        // The version macro has to be a string literal, because it is joined to its neighbours at
        // compile time.
        EXPECT_EQ("kelvra-pack " KELVRA_PROJECT_VERSION "\n", out_.str());
    }
}

}  // namespace
