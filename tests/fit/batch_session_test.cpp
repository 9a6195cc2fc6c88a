// Batch files with an "ear" column: the rows of one id are one session, each
// row fitted as the one-ear batch row of that ear with the session's
// binaural decision, and rows that cannot form a session named.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "run_command.h"

namespace {

const char* kColumns = "age_months,transducer,hl_250,hl_500,hl_1000,hl_2000,hl_4000,style,channels";
// id, ear, the binaural cell, the rest of the row, and the binaural decision
// the rows of the id make: both ears binaural unless they say otherwise.
const struct {
    const char* id;
    const char* ear;
    const char* binaural;
    const char* rest;
    const char* decided;
} kRows[] = {
    {"S1", "right", "", "720,insert-foamtip,30,35,45,60,70,bte,8", "yes"},
    {"S1", "left", "", "720,insert-foamtip,15,20,30,45,60,itc,4", "yes"},
    {"S2", "left", "", "600,headphone,40,45,50,55,60,bte,", "no"},
    {"S3", "left", "no", "300,headphone,40,45,50,55,60,bte,", "no"},
    {"S3", "right", "no", "300,headphone,50,55,60,65,70,ite,", "no"},
    {"P4", "", "yes", "500,headphone,40,45,50,55,60,bte,", "yes"},
    {"S5", "right", "", "120,insert-earmold,45,50,55,60,65,bte,4", "no"},
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

TEST(KelvraFitBatchSessions, EachRowIsTheOneEarRowWithTheSessionsBinauralDecision) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    std::string sessions = std::string("id,ear,binaural,") + kColumns + "\n";
    std::string one_ear = std::string("id,binaural,") + kColumns + "\n";
    // The one-ear rows each have an id of their own (a batch refuses one id
    // twice): the id of the session and the row's index.
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const auto& r = kRows[i];
        sessions += std::string(r.id) + "," + r.ear + "," + r.binaural + "," + r.rest + "\n";
        one_ear +=
            std::string(r.id) + "." + std::to_string(i) + "," + r.decided + "," + r.rest + "\n";
    }
    write_text(dir + "/sessions.csv", sessions);
    write_text(dir + "/one.csv", one_ear);
    // Both layouts: the ear column goes after the client in each.
    const struct {
        const char* options;
        const char* header;
    } layouts[] = {
        {"", "client,ear,quantity,frequency,level,unit"},
        {" --layout wide", "client,ear,quantity,signal,unit,value,200,250,315,"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.header);
        const std::string batch = std::string("batch ") + layout.options + " ";
        const CommandResult a =
            run_fit(batch + dir + "/sessions.csv -o " + dir + "/a.csv --threads 1");
        const CommandResult b =
            run_fit(batch + dir + "/sessions.csv -o " + dir + "/b.csv --threads 3");
        const CommandResult o = run_fit(batch + dir + "/one.csv -o " + dir + "/o.csv --threads 1");
        ASSERT_EQ(a.exit_code, 0) << a.err;
        ASSERT_EQ(b.exit_code, 0) << b.err;
        ASSERT_EQ(o.exit_code, 0) << o.err;
        const std::string out = read_text(dir + "/a.csv");
        EXPECT_EQ(read_text(dir + "/b.csv"), out);
        const auto got = lines_of(out), want = lines_of(read_text(dir + "/o.csv"));
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got[0].rfind(layout.header, 0), 0u) << got[0];
        EXPECT_EQ(got[0], want[0].substr(0, 7) + "ear," + want[0].substr(7));
        // Row by row, in the order of the input: the one-ear rows with the ear.
        // Each input row's rows start with its thresholds.
        std::size_t row = 0;
        bool threshold = false;
        for (std::size_t line = 1; line < want.size(); ++line) {
            const std::size_t comma = want[line].find(',');
            const bool now = want[line].compare(comma, 11, ",threshold,") == 0;
            if (now && !threshold && line > 1) ++row;
            threshold = now;
            ASSERT_LT(row, std::size(kRows));
            EXPECT_EQ(want[line].substr(0, comma), kRows[row].id + ("." + std::to_string(row)));
            EXPECT_EQ(got[line], kRows[row].id + ("," + std::string(kRows[row].ear)) +
                                     want[line].substr(comma))
                << "line " << line;
        }
        EXPECT_EQ(row + 1, std::size(kRows));
    }
}

TEST(KelvraFitBatchSessions, RowsThatCannotFormASessionAreNamed) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string rest = ",600,headphone,40,45,50,55,60,bte,";
    std::string input = std::string(
        "id,ear,age_months,transducer,hl_250,hl_500,hl_1000,hl_2000,hl_4000,style,binaural\n");
    for (const char* row : {"S1,right", "S1,right", "S2,left", "S2,right,601", "S3,lft", "S4,left",
                            "S4,", "S1,left", "S5,left", "S5,right"}) {
        std::string r = row;
        if (r == "S2,right,601") {
            input += "S2,right,601,headphone,40,45,50,55,60,bte,\n";
            continue;
        }
        input += r + rest + (r == "S5,left" ? "yes" : r == "S5,right" ? "no" : "") + "\n";
    }
    write_text(dir + "/in.csv", input);
    const CommandResult r =
        run_fit("batch " + dir + "/in.csv -o " + dir + "/out.csv --on-error skip --threads 2");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(
        r.err,
        "skipped row 3: the right ear of id S1 is given twice (rows 2 and 3)\n"
        "skipped row 5, column age_months: \"601\", but row 4 of the same session gives "
        "\"600\": the ears of one session share it\n"
        "skipped row 6, column ear: expected left or right, got \"lft\"\n"
        "skipped row 8: the rows of id S4 are one session (rows 7 to 8): give each row its ear\n"
        "skipped row 9: id S1 was a session at rows 2-3; the rows of one session follow each "
        "other\n"
        "skipped row 11, column binaural: \"no\", but row 10 of the same session gives \"yes\": "
        "the ears of one session share it\n"
        "kelvra-fit: 4 clients fitted, 6 rows skipped\n");
    const CommandResult stop = run_fit("batch " + dir + "/in.csv -o " + dir + "/stop.csv");
    EXPECT_EQ(stop.exit_code, 2);
    EXPECT_NE(stop.err.find("row 3: the right ear of id S1 is given twice (rows 2 and 3)"),
              std::string::npos)
        << stop.err;
}

// A row refused for its own values is still an ear of its session (the
// client wears that aid): the other ear is fitted binaurally. A row that
// cannot be an ear of the session (its ear given twice) is not.
TEST(KelvraFitBatchSessions, ARowBadInItsValuesStaysAnEarOfTheSession) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string columns = "age_months,transducer,hl_500,hl_1000,hl_2000,hl_4000,style\n";
    write_text(dir + "/sessions.csv", "id,ear," + columns +
                                          "S1,right,720,headphone,40,abc,60,70,bte\n"
                                          "S1,left,720,headphone,30,40,50,60,itc\n"
                                          "S2,right,720,headphone,40,50,60,70,bte\n"
                                          "S2,right,720,headphone,45,55,65,75,bte\n");
    write_text(dir + "/one.csv", "id,binaural," + columns +
                                     "S1,yes,720,headphone,30,40,50,60,itc\n"
                                     "S2,no,720,headphone,40,50,60,70,bte\n");
    const CommandResult s =
        run_fit("batch " + dir + "/sessions.csv -o " + dir + "/s.csv --on-error skip --threads 2");
    const CommandResult o = run_fit("batch " + dir + "/one.csv -o " + dir + "/o.csv");
    ASSERT_EQ(s.exit_code, 0) << s.err;
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(s.err,
              "skipped row 2, column hl_1000: expected a level in dB from -200 to 200, got "
              "\"abc\"\n"
              "skipped row 5: the right ear of id S2 is given twice (rows 4 and 5)\n"
              "kelvra-fit: 2 clients fitted, 2 rows skipped\n");
    const auto got = lines_of(read_text(dir + "/s.csv")),
               want = lines_of(read_text(dir + "/o.csv"));
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t line = 1; line < want.size(); ++line) {
        const std::size_t comma = want[line].find(',');
        const std::string id = want[line].substr(0, comma);
        EXPECT_EQ(got[line], id + (id == "S1" ? ",left" : ",right") + want[line].substr(comma))
            << "line " << line;
    }
}

namespace {

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

// The client file of a batch row's cells, written by hand: the fields both
// ears share, and the row's own (audiogram and hearing aid).
void add_row(nlohmann::json& shared, nlohmann::json& own,
             const std::map<std::string, std::string>& row) {
    for (const auto& [column, cell] : row) {
        if (cell.empty()) continue;
        // hl_F and ucl_F: a level at F Hz.
        const auto level = [&] {
            return nlohmann::json{{"frequency", std::stoi(column.substr(column.find('_') + 1))},
                                  {"level", std::stod(cell)}};
        };
        if (column == "id" || column == "client_type" || column == "format")
            shared[column] = cell;
        else if (column == "age_months")
            shared[column] = std::stoi(cell);
        else if (column == "binaural")
            shared[column] = cell == "yes";
        else if (column == "transducer")
            own["assessment"][column] = cell;
        else if (column.rfind("hl_", 0) == 0)
            own["assessment"]["thresholds"].push_back(level());
        else if (column.rfind("ucl_", 0) == 0)
            own["assessment"]["ucl"].push_back(level());
        else if (column == "channels")
            own["hearing_aid"][column] = std::stoi(cell);
        else if (column != "ear")
            own["hearing_aid"][column] = cell;
    }
}

}  // namespace

// The example batch of sessions: the rows of each id fitted as the client
// file of those rows is by the client-file reader (a session file for rows
// with an ear), so both readers make the same sessions and decisions.
TEST(KelvraFitBatchSessions, TheExampleBatchFitsAsTheClientFilesOfItsRows) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string example = std::string(KELVRA_EXAMPLES_DIR) + "/session-batch.csv";
    const CommandResult b = run_fit("batch --all " + example + " -o " + dir + "/out.csv");
    ASSERT_EQ(b.exit_code, 0) << b.err;
    const auto out = lines_of(read_text(dir + "/out.csv"));
    const auto input = lines_of(read_text(example));
    ASSERT_GT(input.size(), 4u);
    const auto header = cells_of(input[0]);
    // The input's rows by id, in order.
    std::vector<std::pair<std::string, std::vector<std::map<std::string, std::string>>>> ids;
    for (std::size_t i = 1; i < input.size(); ++i) {
        const auto cells = cells_of(input[i]);
        ASSERT_EQ(cells.size(), header.size()) << input[i];
        std::map<std::string, std::string> row;
        for (std::size_t c = 0; c < header.size(); ++c) row[header[c]] = cells[c];
        if (ids.empty() || ids.back().first != row["id"]) ids.push_back({row["id"], {}});
        ids.back().second.push_back(row);
    }
    std::size_t line = 1;
    std::set<std::string> kinds;
    for (const auto& [id, rows] : ids) {
        SCOPED_TRACE(id);
        nlohmann::json file = nlohmann::json::object();
        for (const auto& row : rows) {
            nlohmann::json own = nlohmann::json::object();
            add_row(file, own, row);
            if (row.at("ear").empty())
                file.update(own);
            else
                file["ears"][row.at("ear")] = own;
        }
        kinds.insert(std::to_string(rows.size()) + (file.contains("binaural") ? " given" : ""));
        write_text(dir + "/client.json", file.dump());
        const CommandResult c = run_fit("--format csv " + dir + "/client.json");
        ASSERT_EQ(c.exit_code, 0) << c.err;
        const auto want = lines_of(c.out);
        // The batch writes the ears in the order of its rows, a session file right ear first.
        for (const auto& row : rows) {
            const std::string& ear = row.at("ear");
            for (std::size_t i = 1; i < want.size(); ++i) {
                const std::size_t comma = want[i].find(',');
                const std::string expected =
                    ear.empty() ? id + ",," + want[i].substr(comma + 1) : want[i];
                if (!ear.empty() && want[i].compare(comma, ear.size() + 2, "," + ear + ",") != 0)
                    continue;
                ASSERT_LT(line, out.size());
                EXPECT_EQ(out[line++], expected);
            }
        }
    }
    EXPECT_EQ(line, out.size());
    // The example holds sessions of two ears and of one, with the decision given and not.
    EXPECT_TRUE(kinds.count("2") && kinds.count("2 given") && kinds.count("1") &&
                kinds.count("1 given"));
}
