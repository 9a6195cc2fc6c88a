// kelvra-fit on session files: each ear's numbers are those of a one-ear
// client file of that ear (the shared fields, the ear's own and the
// session's binaural decision), in JSON, CSV, the table and the SPLogram.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "run_command.h"

using nlohmann::json;

namespace {

std::vector<std::string> session_examples() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(KELVRA_EXAMPLES_DIR)) {
        if (e.path().extension() != ".json") continue;
        if (json::parse(read_text(e.path().string())).contains("ears"))
            files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The one-ear client file of one ear of a session, written out by hand: the
// session's binaural decision is its own, or binaural when both ears are in it.
json one_ear_file(const json& session, const std::string& ear, const std::string& stem) {
    json one = session;
    one.erase("ears");
    if (!one.contains("id")) one["id"] = stem;
    if (!one.contains("binaural"))
        one["binaural"] = session["ears"].contains("left") && session["ears"].contains("right");
    for (const auto& [key, value] : session["ears"][ear].items()) one[key] = value;
    return one;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The curves of an SVG (or of one panel): each <path class="curve"> with its
// quantity and points.
std::vector<std::string> curves(const std::string& svg) {
    std::vector<std::string> out;
    const std::regex curve(
        R"(<path class="curve" data-quantity="[^"]*" data-label="[^"]*" d="[^"]*")");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), curve);
         it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

}  // namespace

TEST(KelvraFitSession, EachEarEqualsTheOneEarFitOfThatEar) {
    const auto files = session_examples();
    ASSERT_GE(files.size(), 3u);
    const kelvra_test::TempDataFolder temp;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const json session = json::parse(read_text(file));
        const std::string stem = std::filesystem::path(file).stem().string();
        const std::string plot = temp.path() + "/session.svg";
        const CommandResult j = run_fit("--format json --plot " + plot + " " + file);
        ASSERT_EQ(j.exit_code, 0) << j.err;
        const std::string svg = read_text(plot);
        const CommandResult c = run_fit("--format csv " + file);
        const CommandResult t = run_fit(file);
        ASSERT_EQ(c.exit_code, 0) << c.err;
        ASSERT_EQ(t.exit_code, 0) << t.err;
        const json doc = json::parse(j.out);
        const auto csv = lines_of(c.out);
        ASSERT_FALSE(csv.empty());
        EXPECT_EQ(csv[0], "client,ear,quantity,frequency,level,unit");

        std::size_t csv_rows = 1;
        std::string ears_in_order;
        for (const char* ear : {"right", "left"}) {
            if (!session["ears"].contains(ear)) {
                EXPECT_FALSE(doc["ears"].contains(ear));
                continue;
            }
            SCOPED_TRACE(ear);
            ears_in_order += ear;
            const std::string one = temp.path() + "/" + ear + ".json";
            write_text(one, one_ear_file(session, ear, stem).dump());
            const std::string one_plot = temp.path() + "/one.svg";
            const CommandResult oj = run_fit("--format json --plot " + one_plot + " " + one);
            const CommandResult oc = run_fit("--format csv " + one);
            const CommandResult ot = run_fit(one);
            ASSERT_EQ(oj.exit_code, 0) << oj.err;
            EXPECT_EQ(doc["ears"][ear], json::parse(oj.out));
            // The CSV: the one-ear rows with the ear after the client, right ear first.
            const auto rows = lines_of(oc.out);
            for (std::size_t i = 1; i < rows.size(); ++i, ++csv_rows) {
                ASSERT_LT(csv_rows, csv.size());
                const auto comma = rows[i].find(',');
                EXPECT_EQ(csv[csv_rows],
                          rows[i].substr(0, comma) + "," + ear + rows[i].substr(comma));
            }
            // The table: the one-ear table under the ear's heading.
            std::string heading = std::string(ear) + " ear";
            heading[0] = static_cast<char>(std::toupper(heading[0]));
            EXPECT_NE(t.out.find(heading + "\n" + std::string(heading.size(), '=') + "\n" + ot.out),
                      std::string::npos);
            // The SPLogram: the ear's panel holds the one-ear curves.
            const auto panel = svg.find("<svg class=\"ear\" data-ear=\"" + std::string(ear) + "\"");
            ASSERT_NE(panel, std::string::npos);
            const auto panel_end = svg.find("</svg>", panel);
            const std::vector<std::string> expected = curves(read_text(one_plot));
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(curves(svg.substr(panel, panel_end - panel)), expected);
        }
        EXPECT_EQ(csv_rows, csv.size()) << "rows of no ear";
        // The file's own decision, else binaural for both ears and monaural for one.
        const bool binaural = session.contains("binaural") ? session["binaural"].get<bool>()
                                                           : ears_in_order == "rightleft";
        EXPECT_EQ(doc["binaural"].get<bool>(), binaural);
        EXPECT_NE(t.out.find(binaural ? ", binaural fitting\n" : ", monaural fitting\n"),
                  std::string::npos);
    }
}

// Clinical colours and titles: the right ear red with threshold circles, on
// the left; the left ear blue with crosses.
TEST(KelvraFitSession, SplogramShowsEachEarInItsColours) {
    const kelvra_test::TempDataFolder temp;
    const std::string plot = temp.path() + "/s.svg";
    const CommandResult r = run_fit("--plot " + plot + " " + std::string(KELVRA_EXAMPLES_DIR) +
                                    "/session-adult-two-aids.json");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string svg = read_text(plot);
    EXPECT_NE(svg.find("width=\"1680\""), std::string::npos);
    const auto right = svg.find("data-ear=\"right\" x=\"0\"");
    const auto left = svg.find("data-ear=\"left\" x=\"840\"");
    ASSERT_NE(right, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    const std::string r_panel = svg.substr(right, left - right), l_panel = svg.substr(left);
    EXPECT_NE(r_panel.find("fill=\"#c0392b\">Right ear: session-adult-two-aids</text>"),
              std::string::npos);
    EXPECT_NE(l_panel.find("fill=\"#1f5fbf\">Left ear: session-adult-two-aids</text>"),
              std::string::npos);
    EXPECT_NE(r_panel.find("<circle cx="), std::string::npos);
    EXPECT_NE(r_panel.find("data-quantity=\"threshold\" data-label=\"Threshold\" d=\""),
              std::string::npos);
    EXPECT_TRUE(std::regex_search(
        r_panel, std::regex("data-quantity=\"threshold\"[^>]*stroke=\"#c0392b\"")));
    EXPECT_TRUE(std::regex_search(
        l_panel, std::regex("data-quantity=\"threshold\"[^>]*stroke=\"#1f5fbf\"")));
    // Measured responses under each ear are drawn in that ear's panel.
    EXPECT_NE(r_panel.find("data-label=\"Measured, average speech\""), std::string::npos);
    EXPECT_NE(l_panel.find("data-label=\"Measured, soft speech\""), std::string::npos);
    EXPECT_EQ(l_panel.find("Measured, average speech"), std::string::npos);
}

// An error found while fitting one ear names that ear.
TEST(KelvraFitSession, AFittingErrorNamesTheEar) {
    const kelvra_test::TempDataFolder temp;
    json session =
        json::parse(read_text(std::string(KELVRA_EXAMPLES_DIR) + "/session-adult-two-aids.json"));
    session["ears"]["left"]["measured"]["soft speech"][0]["frequency"] = 3500;
    const std::string file = temp.path() + "/bad.json";
    write_text(file, session.dump());
    const CommandResult r = run_fit(file);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(
        r.err.find("bad.json: /ears/left/measured/soft speech/0/frequency: no target at 3500 Hz"),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty());
}

// A warning of one ear is the one-ear file's warning with the ear named, on
// standard error and in that ear's JSON.
TEST(KelvraFitSession, WarningsNameTheEar) {
    const kelvra_test::TempDataFolder temp;
    json session =
        json::parse(read_text(std::string(KELVRA_EXAMPLES_DIR) + "/session-adult-two-aids.json"));
    session["ears"]["left"]["measured"].erase("soft speech");
    session["ears"]["left"]["assessment"]["ucl"][1]["level"] = 50;  // at or below the threshold
    const std::string file = temp.path() + "/s.json", one = temp.path() + "/one.json";
    write_text(file, session.dump());
    write_text(one, one_ear_file(session, "left", "s").dump());
    const CommandResult s = run_fit("--format json " + file);
    const CommandResult o = run_fit("--format json " + one);
    ASSERT_EQ(s.exit_code, 0) << s.err;
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const std::string prefix = "kelvra-fit: " + one + ": warning: ";
    ASSERT_EQ(o.err.rfind(prefix, 0), 0u) << o.err;
    std::string expected;
    for (const std::string& line : lines_of(o.err))
        expected +=
            "kelvra-fit: " + file + ": left ear: warning: " + line.substr(prefix.size()) + "\n";
    EXPECT_EQ(s.err, expected);
    const json doc = json::parse(s.out);
    EXPECT_EQ(doc["ears"]["left"]["warnings"], json::parse(o.out)["warnings"]);
    EXPECT_FALSE(doc["ears"]["right"].contains("warnings"));
}
