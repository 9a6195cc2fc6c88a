// Batch fitting: good and bad rows under both error policies, and the same
// results on one thread and on many.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "run_command.h"

namespace {

// Input shared by the layout, stop and skip tests. Error messages count the header as row 1, so a
// is row 2 and e is row 6. Row 3 (b, "fifty" in hl_2000) and row 5 (d, style "tube") are refused,
// which leaves a, c and e to be fitted. Moving or adding a line changes the row numbers and totals
// those tests expect.
const char* kInput =
    "id,age_months,transducer,hl_500,hl_1000,hl_2000,hl_4000,style,circuit,binaural\n"
    "a,600,insert-foamtip,30,40,50,60,bte,compression,yes\n"
    "b,600,insert-foamtip,30,40,fifty,60,bte,compression,no\n"
    "c,96,headphone,40,45,50,55,ite,linear,no\n"
    "d,600,insert-foamtip,30,40,50,60,tube,compression,no\n"
    "e,720,soundfield-0,20,30,45,65,bte,compression,no\n";

// The comma belongs to the prefix, so id "a" matches "a,600" but not "ab,600". Returns an empty
// string when the client has no line, which is how the skip test shows that a refused row left no
// output.
std::string lines_of_client(const std::string& csv, const std::string& id) {
    std::string out, line;
    std::istringstream in(csv);
    while (std::getline(in, line)) {
        if (line.rfind(id + ",", 0) == 0) out += line + "\n";
    }
    return out;
}

// Splits at every comma and knows nothing of quoting, so it suits only files whose cells hold no
// commas.
std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline yields no cell after a final comma: "x,y," gives x and y, and the empty third cell
    // is added here. Without it, a wide row with an empty last column would come out shorter than
    // the header.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

// client, quantity, signal, frequency -> level text and unit.
using Cells = std::map<std::tuple<std::string, std::string, std::string, std::string>,
                       std::pair<std::string, std::string>>;

// Levels stay as text, so a comparison with cells_of_wide also catches a difference in how a
// number is written. A line with too few cells makes at() throw, which fails the test.
Cells cells_of_tidy(const std::string& csv) {
    Cells cells;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::vector<std::string> c = cells_of(line);
        // "targets@average speech" becomes quantity "targets" and signal "average speech". A name
        // without '@' is kept whole, with an empty signal.
        const std::size_t at = c.at(1).find('@');
        const std::string quantity = c[1].substr(0, at);
        const std::string signal = at == std::string::npos ? "" : c[1].substr(at + 1);
        cells[{c[0], quantity, signal, c.at(2)}] = {c.at(3), c.at(4)};
    }
    return cells;
}

// The wide file read back into tidy cells: the "value" column is frequency 0.
Cells cells_of_wide(const std::string& csv, std::size_t* rows) {
    Cells cells;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = cells_of(line);
    *rows = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> c = cells_of(line);
        EXPECT_EQ(c.size(), header.size()) << line;
        // A signal cell may name several signals, separated by ';'.
        std::vector<std::string> signals;
        std::istringstream names(c.at(2));
        for (std::string name; std::getline(names, name, ';');) signals.push_back(name);
        // A quantity without a signal still needs one pass of the loop below, under the same empty
        // signal that cells_of_tidy gives it.
        if (signals.empty()) signals.emplace_back();
        for (const std::string& signal : signals) {
            // Cells 0 to 3 are client, quantity, signal and unit; 4 is "value", and from 5 on the
            // header text is the frequency. Both sizes bound the loop because the size check above
            // reports a mismatch but does not stop.
            for (std::size_t i = 4; i < c.size() && i < header.size(); ++i) {
                // An empty cell means no level at that frequency, so it must not become an entry
                // the tidy file lacks.
                if (c[i].empty()) continue;
                // insert keeps an existing entry and reports it, so two wide rows that give the
                // same cell fail here instead of one hiding the other.
                const bool added =
                    cells.insert({{c[0], c[1], signal, i == 4 ? "0" : header[i]}, {c[i], c[3]}})
                        .second;
                EXPECT_TRUE(added) << "a second level for " << signal << " in " << line;
            }
        }
        ++*rows;
    }
    return cells;
}

}  // namespace

TEST(KelvraFitBatch, WideLayoutHoldsEveryTidyCellInOneRowPerQuantity) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    write_text(dir + "/in.csv", kInput);
    const std::string run = "batch " + dir + "/in.csv --on-error skip --all -o " + dir;
    ASSERT_EQ(run_fit(run + "/tidy.csv").exit_code, 0);
    ASSERT_EQ(run_fit(run + "/wide.csv --layout wide --threads 2").exit_code, 0);
    const std::string tidy = read_text(dir + "/tidy.csv");
    const std::string wide = read_text(dir + "/wide.csv");
    EXPECT_EQ(wide.rfind("client,quantity,signal,unit,value,200,250,315,400,500,630,750,800,1000,"
                         "1250,1500,1600,2000,2500,3000,3150,4000,5000,6000,6300,8000\n",
                         0),
              0u);
    std::size_t rows = 0;
    const Cells from_tidy = cells_of_tidy(tidy);
    // This call also sets rows, which the count of distinct curves below is compared with.
    EXPECT_EQ(cells_of_wide(wide, &rows), from_tidy);
    // One row per client, quantity and set of signals with the same levels:
    // the distinct level columns of each client's quantity in the tidy cells.
    std::map<std::tuple<std::string, std::string, std::string>, std::map<std::string, std::string>>
        by_signal;
    for (const auto& [key, value] : from_tidy) {
        const auto& [client, quantity, signal, frequency] = key;
        by_signal[{client, quantity, signal}][frequency] = value.first + " " + value.second;
    }
    // The signal is left out of the key, so two signals of one client and quantity with equal
    // levels at every frequency collapse into one element, as they share one wide row.
    std::set<std::tuple<std::string, std::string, std::map<std::string, std::string>>> distinct;
    for (const auto& [key, levels] : by_signal)
        distinct.insert({std::get<0>(key), std::get<1>(key), levels});
    EXPECT_EQ(rows, distinct.size());
    // Without a shared curve in the input, a writer that gave each signal its own row would also
    // pass the count above.
    EXPECT_LT(distinct.size(), by_signal.size());  // some quantity is shared by signals
    EXPECT_NE(wide.find("\na,sii_aided,average speech,SII,0."), std::string::npos);
    EXPECT_NE(wide.find("\nc,targets,soft speech,"), std::string::npos);
    EXPECT_LT(wide.size() * 3, tidy.size());
}

TEST(KelvraFitBatch, StopPolicyNamesTheFirstBadRowAndWritesNothing) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    write_text(dir + "/in.csv", kInput);
    // No --on-error here: stopping is the default. Row 5 is bad too, but only the first bad row is
    // looked for.
    const CommandResult r = run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("row 3, column hl_2000: expected a level in dB"), std::string::npos)
        << r.err;
    // Neither the output nor a ".partial" file beside it may remain after the stop.
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.csv.partial"));
}

TEST(KelvraFitBatch, SkipPolicyReportsEveryBadRowAndFitsTheRest) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    write_text(dir + "/in.csv", kInput);
    const CommandResult r =
        run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv --on-error skip --threads 3");
    // Skipped rows do not make the command fail; they show only in the messages on stderr.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("skipped row 3, column hl_2000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skipped row 5, column style: unknown style \"tube\""), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("3 clients fitted, 2 rows skipped"), std::string::npos) << r.err;
    const std::string out = read_text(dir + "/out.csv");
    EXPECT_EQ(out.rfind("client,quantity,frequency,level,unit\n", 0), 0u);
    for (const char* id : {"a", "c", "e"}) {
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
    // The different moduli vary the levels from row to row, so results given to the wrong client
    // would show. Row i = 0 is p0,240,10,20,30,40,50,1 and i = 699 is p699,939,19,39,64,49,74,3.
    for (int i = 0; i < 700; ++i) {  // more than one chunk of rows
        input += "p" + std::to_string(i) + "," + std::to_string(240 + i) + "," +
                 std::to_string(10 + i % 30) + "," + std::to_string(20 + i % 40) + "," +
                 std::to_string(30 + i % 35) + "," + std::to_string(40 + i % 30) + "," +
                 std::to_string(50 + i % 25) + "," + std::to_string(1 + i % 17) + "\n";
    }
    write_text(dir + "/in.csv", input);
    ASSERT_EQ(run_fit("batch " + dir + "/in.csv -o " + dir + "/one.csv --threads 1").exit_code, 0);
    ASSERT_EQ(run_fit("batch " + dir + "/in.csv -o " + dir + "/many.csv --threads 4").exit_code, 0);
    const std::string one = read_text(dir + "/one.csv");
    // Keeps two empty or nearly empty files from passing as equal.
    EXPECT_GT(one.size(), 100000u);
    EXPECT_EQ(one, read_text(dir + "/many.csv"));
}

TEST(KelvraFitBatch, HeaderErrors) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const struct {
        const char* csv;
        const char* message;
    } cases[] = {
        {"", "empty input"},
        {"id,hl_500\nx,40\n", "missing the column \"age_months\""},
        {"age_months,weight,hl_500\n1,2,3\n", "unknown column \"weight\""},
        {"age_months,hl_500\n600,40,50\n", "row 2: expected 2 fields, got 3"},
    };
    // The first three inputs fail at the header; the last has a good header and fails at its first
    // data row, which is row 2.
    for (const auto& c : cases) {
        write_text(dir + "/in.csv", c.csv);
        const CommandResult r = run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv");
        EXPECT_EQ(r.exit_code, 2) << c.csv;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.csv << "\n  stderr: " << r.err;
    }
}

// Rows that cannot stand for one client each are bad rows naming where they
// are: an id given twice (also an id that is an earlier row's number), a field
// longer than a cell holds, a line longer than a row holds. The first row of an id is fitted.
TEST(KelvraFitBatch, RowsThatAreNotOneClientEachAreBadRows) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    // Rows 2 (a), 3 (b), 5 and 9 (d) are fitted. Row 5 has no id and goes by its number, so the
    // explicit id "5" in row 6 collides with it. Row 7 is within the line limit but has a field of
    // 100000 bytes; row 8 is over the line limit itself. Row 9 shows that reading picks up again
    // at the next line after both.
    write_text(dir + "/in.csv",
               "id,age_months,hl_500,hl_1000\n"
               "a,600,30,40\n"
               "b,600,30,40\n"
               "a,600,35,45\n"
               ",600,30,40\n"
               "5,600,30,40\n"
               "c,600," +
                   std::string(100000, '3') +
                   ",40\n"
                   "e,600," +
                   std::string(10 * 1024 * 1024, '3') +
                   ",40\n"
                   "d,600,30,40\n");
    const CommandResult r =
        run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv --on-error skip --threads 2");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* message :
         {"skipped row 4, column id: the id \"a\" is also row 2's",
          "skipped row 6, column id: the id \"5\" is also row 5's",
          "skipped row 7: field 3 is longer than 1024 bytes",
          "skipped row 8: a line is at most 4194304 bytes", "4 clients fitted, 4 rows skipped"})
        EXPECT_NE(r.err.find(message), std::string::npos) << message << "\n  stderr: " << r.err;
    const std::string out = read_text(dir + "/out.csv");
    // Row 2's a is fitted, not row 4's: 30 dB HL is 39.5 dB SPL at 500 Hz
    // (an insert's 9.5 dB), 35 would be 44.5.
    EXPECT_NE(lines_of_client(out, "a").find("a,threshold,500,39.5,"), std::string::npos) << out;
    EXPECT_EQ(out.find("a,threshold,500,44.5,"), std::string::npos);
    EXPECT_NE(lines_of_client(out, "d").find("d,threshold,500,39.5,"), std::string::npos);
}
