// kelvra-fit end to end: outputs agree with the library, errors are one clear
// line with exit code 2, and the SPLogram holds the curves it promises.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "run_command.h"

using nlohmann::json;

namespace {

std::string example(const std::string& name) {
    return std::string(KELVRA_EXAMPLES_DIR) + "/" + name;
}

// The directory's own order is unspecified, so the sort keeps runs and failure lists in a stable
// order. The iterator does not go into subfolders, which leaves out the health records under
// fhir/, as they are not client files.
std::vector<std::string> example_files() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(KELVRA_EXAMPLES_DIR)) {
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Builds the same array of frequency and level objects that the program prints under "levels", so
// a test can compare the two with one EXPECT_EQ. That comparison is exact: order, length and
// values must agree, with no tolerance.
json levels_of(const Tarvik::DataContainer& c) {
    json levels = json::array();
    for (int i = 0; i < c.size(); ++i)
        levels.push_back({{"frequency", c[i].frequency}, {"level", c[i].level}});
    return levels;
}

}  // namespace

TEST(KelvraFitCli, EveryExampleFitsWithTargetsAcrossTheSpeechRange) {
    const auto files = example_files();
    // Without this floor, a wrong or emptied examples folder would let the loop below run zero
    // times and the test pass.
    ASSERT_GE(files.size(), 6u);
    for (const std::string& file : files) {
        const CommandResult r = run_fit("--output json " + file);
        ASSERT_EQ(r.exit_code, 0) << file << ": " << r.err;
        const json out = json::parse(r.out);
        // A session file: each ear is a fitting of its own.
        std::vector<json> docs{out};
        // docs starts as the whole document and is replaced by the entries under "ears" when there
        // are some, so the checks below see one shape for both kinds of file. The iterators point
        // into out, not into docs, which is why docs may be overwritten here.
        if (out.contains("ears")) docs.assign(out["ears"].begin(), out["ears"].end());
        for (const json& doc : docs) {
            // An empty signal list would skip the loop below and check nothing, so it is ruled out
            // first.
            ASSERT_FALSE(doc["signals"].empty()) << file;
            for (const json& s : doc["signals"]) {
                // A set holds a frequency at most once, so count() below is 1 when a target exists
                // there and 0 when it is missing.
                std::set<int> frequencies;
                for (const json& e : s["reports"]["targets"]["levels"]) {
                    frequencies.insert(e["frequency"].get<int>());
                    EXPECT_TRUE(e["level"].is_number()) << file;
                }
                for (int f : {500, 1000, 2000})
                    EXPECT_EQ(frequencies.count(f), 1u) << file << " " << s["signal"] << " " << f;
            }
        }
    }
}

// The JSON output equals what the library's own reports give for the same client.
TEST(KelvraFitCli, JsonOutputEqualsTheLibraryReports) {
    const CommandResult r = run_fit("--output json " + example("adult-sloping-bte.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json doc = json::parse(r.out);

    using namespace Tarvik;
    ASSERT_TRUE(Kelvra::set_tarvik_path(KELVRA_BINARY_DIR "/share/kelvra"));
    // From here to the vent, the code must describe the same client as adult-sloping-bte.json. The
    // comparisons below are exact, so a change to the client in that file needs the same change
    // here.
    Kelvra k(720);
    const element thr[] = {{250, 20},  {500, 25},  {1000, 35}, {2000, 50},
                           {3000, 60}, {4000, 65}, {6000, 70}};
    // The 7 is the number of entries in thr and has to change with that array.
    DataContainer thresholds(thr, 7, DataContainer::HL);
    k.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &thresholds, nullptr, nullptr);
    Channel_Array channels(4);
    Venting_Correction vent(Venting_Correction::VENT_2MM);
    // The order matters: efforts[i] is compared with doc["signals"][i], so soft, conversation and
    // loud must stand in the order in which the program prints its signals.
    const Signal_Level efforts[] = {Soft, Conversation, Loud};
    for (int i = 0; i < 3; ++i) {
        Input_Signal speech(720, efforts[i], SPEECH);
        DataContainer targets, bolt, ct;
        k.report_Kelvra_targets(&targets, &speech, FORMAT_REAL_EAR_SPL, STYLE_BTE, PROGRAM_STANDARD,
                                CLIENT_ADULT, BINAURAL, CIRCUIT_COMPRESSION, &channels, &vent,
                                nullptr, nullptr);
        // These two reports take no signal argument. They are asked for again after each targets
        // call, so that they are compared with the entries printed for the same signal i.
        k.report_bolt(&bolt);
        k.report_compression_threshold(&ct, true);
        const json& reports = doc["signals"][i]["reports"];
        EXPECT_EQ(reports["targets"]["levels"], levels_of(targets)) << i;
        EXPECT_EQ(reports["targets"]["unit"], "dB SPL");
        EXPECT_EQ(reports["bolt"]["levels"], levels_of(bolt)) << i;
        EXPECT_EQ(reports["compression_threshold_per_channel"]["levels"], levels_of(ct)) << i;
    }
    // The UCL is compared once, outside the loop, because the output keeps it under "assessment"
    // and not under a signal.
    DataContainer ucl;
    k.report_ucl(&ucl);
    EXPECT_EQ(doc["assessment"]["ucl_spl"]["levels"], levels_of(ucl));
}

TEST(KelvraFitCli, TableAndCsvOutputs) {
    const CommandResult table = run_fit(example("adult-sloping-bte.json"));
    ASSERT_EQ(table.exit_code, 0) << table.err;
    EXPECT_NE(table.out.find("soft speech"), std::string::npos);
    EXPECT_NE(table.out.find("BOLT"), std::string::npos);
    // The spaces around the number match a padded table column, so 1000 as part of a longer number
    // does not count.
    EXPECT_NE(table.out.find("    1000 "), std::string::npos);

    const CommandResult csv = run_fit("--output csv " + example("adult-sloping-bte.json"));
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    // rfind with position 0 can match at index 0 alone, which makes this a "starts with" test: the
    // header must be the very first bytes of the output.
    EXPECT_EQ(csv.out.rfind("client,quantity,frequency,level,unit\n", 0), 0u);
    // The quantity column joins the report and its signal with "@". The search stops after the
    // frequency, so the level itself is left unchecked here.
    EXPECT_NE(csv.out.find("adult-sloping-bte,targets@average speech,1000,"), std::string::npos);
}

// --format names the format and -o/--output the file, in a single fit and in
// a batch; the old `--output FORMAT` of a single fit still works, with a note.
TEST(KelvraFitCli, FormatAndOutputFileOptions) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const std::string client = example("adult-sloping-bte.json");
    for (const char* format : {"table", "json", "csv"}) {
        SCOPED_TRACE(format);
        const CommandResult now = run_fit(std::string("--format ") + format + " " + client);
        ASSERT_EQ(now.exit_code, 0) << now.err;
        // An empty error stream for the new spelling shows that the note checked below comes from
        // the old spelling and not from the format itself.
        EXPECT_EQ(now.err, "");
        // Here the value of --output is a bare format name, with no --format beside it, and it
        // must give the same bytes as --format.
        const CommandResult old = run_fit(std::string("--output ") + format + " " + client);
        ASSERT_EQ(old.exit_code, 0) << old.err;
        EXPECT_EQ(old.out, now.out);
        EXPECT_NE(old.err.find(std::string("note: --output ") + format + " is read as --format"),
                  std::string::npos)
            << old.err;
        const std::string file = dir + "/fit." + format;
        // Both spellings write to the same file, one after the other. The second run finds the
        // first one's output there and must replace it: appended text would no longer equal
        // now.out.
        for (const char* option : {"-o ", "--output "}) {
            const CommandResult to_file =
                run_fit(std::string("--format ") + format + " " + option + file + " " + client);
            ASSERT_EQ(to_file.exit_code, 0) << to_file.err;
            EXPECT_EQ(to_file.out, "");
            EXPECT_EQ(read_text(file), now.out);
        }
    }
    // The smallest useful batch: a header and one row, client "a", 600 months old, with three
    // thresholds. The summary expected below therefore counts 1 client and 0 skipped rows.
    write_text(dir + "/in.csv", "id,age_months,hl_500,hl_1000,hl_2000\na,600,30,40,50\n");
    const CommandResult batch =
        run_fit("batch " + dir + "/in.csv --format csv --output " + dir + "/out.csv");
    ASSERT_EQ(batch.exit_code, 0) << batch.err;
    EXPECT_EQ(read_text(dir + "/out.csv").rfind("client,quantity,frequency,level,unit\n", 0), 0u);
    // The summary is looked for in the error stream, apart from the results, which go to the file.
    EXPECT_NE(batch.err.find("1 client fitted, 0 rows skipped"), std::string::npos) << batch.err;

    const CommandResult version = run_fit("-V");
    EXPECT_EQ(version.exit_code, 0);
    // The project version, which reaches kelvra-fit through the generated header.
    EXPECT_EQ(version.out, "kelvra-fit " KELVRA_PROJECT_VERSION "\n");
    EXPECT_EQ(run_fit("--version").out, version.out);
}

TEST(KelvraFitCli, ErrorsAreOneLineWithExitCode2) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    // The fault sits in the fourth threshold, whose frequency is 0. The message counts entries
    // from zero, so it must point to /assessment/thresholds/3/frequency.
    write_text(dir + "/bad.json", R"({"age_months": 600, "assessment": {"transducer": "headphone",
      "thresholds": [{"frequency": 500, "level": 40}, {"frequency": 750, "level": 40},
      {"frequency": 1000, "level": 40}, {"frequency": 0, "level": 40}]}})");
    write_text(dir + "/malformed.json", "{\"age_months\": ");
    // The misspelt key is intended: an unknown field has to be reported by its path rather than
    // ignored.
    write_text(dir + "/unknown.json", R"({"age_months": 600, "asessment": {}})");
    // Two ways for a data folder to fail, with a message for each: one has no kelvra.dat, the
    // other has a file of that name filled with the letter x, in which no record can be found.
    std::filesystem::create_directories(dir + "/empty");
    std::filesystem::create_directories(dir + "/garbage");
    write_text(dir + "/garbage/kelvra.dat", std::string(4096, 'x'));
    // Each message is a part of the expected error text, not the whole of it. The case that names
    // the example as its own output also protects the source tree: if the program did not refuse,
    // it would write over the example that other tests read.
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {dir + "/missing.json", "missing.json: cannot read the file"},
        {dir + "/malformed.json", "malformed.json: malformed JSON"},
        {dir + "/unknown.json", "unknown.json: /asessment: unknown field"},
        {dir + "/bad.json",
         "bad.json: /assessment/thresholds/3/frequency: expected an integer from 1 to 65535"},
        {"--data " + dir + "/empty " + example("adult-sloping-bte.json"),
         "kelvra.dat: no data file here (the folder --data names holds no kelvra.dat)"},
        {"--data " + dir + "/garbage " + example("adult-sloping-bte.json"),
         "kelvra.dat: no record found"},
        {"--format xml " + example("adult-sloping-bte.json"), "xml"},
        {"--format csv -o " + example("adult-sloping-bte.json") + " " +
             example("adult-sloping-bte.json"),
         "adult-sloping-bte.json: is the input file; name another output"},
        {"batch " + dir + "/bad.json --format json -o " + dir + "/out.csv", "json"},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_fit(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n  stderr: " << r.err;
        // A failed run must leave standard output empty, so a caller that redirects it does not
        // take half a result for a whole one.
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    const CommandResult help = run_fit("--help");
    EXPECT_EQ(help.exit_code, 0);
    for (const char* option : {"--data", "--format", "--output", "--plot", "batch"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(KelvraFitCli, SplogramHoldsItsCurvesWithinThePlot) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const CommandResult r =
        run_fit("--plot " + dir + "/fit.svg " + example("adult-sloping-bte.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string svg = read_text(dir + "/fit.svg");
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("Frequency (Hz)"), std::string::npos);
    EXPECT_NE(svg.find("dB SPL"), std::string::npos);

    // Asking this map for a missing name gives 0, so a curve that was not drawn shows below as a
    // count of 0 against 1.
    std::map<std::string, int> curves;
    // The pattern relies on the order of the attributes as the program writes them: class,
    // data-quantity, data-label, d. The raw string has the delimiter "re" because the pattern
    // itself contains a bracket followed by a quote, which would end a plain raw string.
    const std::regex path(
        R"re(<path class="curve" data-quantity="([a-z_]+)" data-label="([^"]*)" d="([^"]*)")re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator();
         ++it) {
        ++curves[(*it)[1]];
        // Every point lies inside the plotting area.
        const std::string d = (*it)[3];
        // Group 1 is the path letter, so the coordinates are groups 2 and 3: "L120.5 300" gives x
        // = 120.5 and y = 300.
        const std::regex point(R"(([ML])([-0-9.]+) ([-0-9.]+))");
        int points = 0;
        for (auto p = std::sregex_iterator(d.begin(), d.end(), point); p != std::sregex_iterator();
             ++p, ++points) {
            const double x = std::stod((*p)[2]), y = std::stod((*p)[3]);
            // The four limits are the edges of the plotting area in SVG units, edges included.
            // They are written out here and must follow a change of the plot's layout.
            EXPECT_GE(x, 70.0);
            EXPECT_LE(x, 600.0);
            EXPECT_GE(y, 50.0);
            EXPECT_LE(y, 500.0);
        }
        // A path needs two points to draw a line. This also fails when the point pattern matches
        // nothing, which would leave the limits above unchecked.
        EXPECT_GE(points, 2) << (*it)[1];
    }
    EXPECT_EQ(curves["threshold"], 1);
    EXPECT_EQ(curves["ucl"], 1);
    EXPECT_EQ(curves["targets"], 3);  // soft, average and loud speech
    EXPECT_EQ(curves["bolt"], 1);
    EXPECT_EQ(curves["unaided_speech"], 1);
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n') > 20, true);
}

// The unaided speech curve is the signal at the open eardrum: above its
// sound-field spectrum where the ear canal resonates (2-4 kHz).
TEST(KelvraFitCli, SplogramUnaidedSpeechLiesAboveTheSoundField) {
    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    const CommandResult r =
        run_fit("--output json --plot " + dir + "/fit.svg " + example("adult-sloping-bte.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    const std::string svg = read_text(dir + "/fit.svg");
    // The plot's scale: the lowest y-axis label sits at the bottom of the plot
    // frame, and the labels' spacing gives pixels per dB.
    const std::regex tick(
        R"re(<text class="y-tick" x="[-0-9.]+" y="([-0-9.]+)"[^>]*>(-?[0-9]+)</text>)re");
    // The pattern captures y first and the label second, and the pairs are stored the other way
    // round.
    std::vector<std::pair<double, double>> ticks;  // (dB, y)
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator();
         ++it)
        ticks.emplace_back(std::stod((*it)[2]), std::stod((*it)[1]));
    // The scale is a difference between two labels; with a single one the division below would be
    // 0 by 0.
    ASSERT_GE(ticks.size(), 2u);
    // SVG y grows downwards, so the lowest level has the largest y. Labels of 40 dB at y = 500 and
    // 140 dB at y = 50 would give 450 / 100 = 4.5 pixels per dB. A constant shift of the text from
    // its grid line cancels out in the difference.
    const double per_db =
        (ticks.front().second - ticks.back().second) / (ticks.back().first - ticks.front().first);
    ASSERT_GT(per_db, 0.0);
    std::smatch frame;
    // regex_search stops at the first rect with these four attributes in this order, so the plot
    // frame must be the first such rect in the file.
    ASSERT_TRUE(std::regex_search(
        svg, frame,
        std::regex(
            R"re(<rect x="[-0-9.]+" y="([-0-9.]+)" width="[-0-9.]+" height="([-0-9.]+)")re")));
    const double bottom = std::stod(frame[1]) + std::stod(frame[2]);
    // Turns a y coordinate back into dB, counting up from the frame's bottom. It takes the first
    // label as the lowest, so the labels must be written in rising order. With 4.5 pixels per dB,
    // a bottom of 500 and a lowest label of 40, y = 275 gives 40 + 225 / 4.5 = 90 dB.
    const auto level_at = [&](double y) { return ticks.front().first + (bottom - y) / per_db; };

    std::smatch m;
    const std::regex unaided(
        R"re(data-quantity="unaided_speech" data-label="[^"]*" d="([^"]*)")re");
    ASSERT_TRUE(std::regex_search(svg, m, unaided));
    const std::string d = m[1];
    std::vector<double> ys;
    const std::regex point(R"(([ML])([-0-9.]+) ([-0-9.]+))");
    for (auto p = std::sregex_iterator(d.begin(), d.end(), point); p != std::sregex_iterator(); ++p)
        ys.push_back(std::stod((*p)[3]));

    // The reference (middle) signal's sound-field and real-ear levels from the JSON output.
    const nlohmann::json& reports = doc["signals"][doc["signals"].size() / 2]["reports"];
    std::map<int, double> field, ear;
    for (const auto& e : reports["signal_sound_field"]["levels"])
        field[e["frequency"]] = e["level"];
    for (const auto& e : reports["signal_real_ear"]["levels"]) ear[e["frequency"]] = e["level"];
    ASSERT_FALSE(field.empty());
    // The curve's points in frequency order, matched to the plotted frequencies.
    std::vector<int> plotted;
    // The map iterates by rising frequency, the same order as the curve's points from left to
    // right. The 250 to 8000 Hz limits must equal the range that the plot draws.
    for (const auto& [f, level] : ear)
        if (f >= 250 && f <= 8000) plotted.push_back(f);
    // Points and frequencies are paired by index alone, so unequal counts must stop the test
    // before ys[i] is read.
    ASSERT_EQ(plotted.size(), ys.size());
    for (std::size_t i = 0; i < plotted.size(); ++i) {
        const int f = plotted[i];
        if (f < 2000 || f > 4000) continue;
        SCOPED_TRACE(f);
        // The small tolerance leaves room for the rounding of coordinates in the SVG text.
        EXPECT_NEAR(level_at(ys[i]), ear.at(f), 0.01);  // the curve is the real-ear level
        EXPECT_GT(level_at(ys[i]) - field.at(f), 10.0);
    }
}

// A client with measured responses: the SII of every speech signal, the
// deviation measured - target by frequency, and the measured points in the SPLogram.
TEST(KelvraFitCli, MeasuredResponsesAreComparedWithTheirTargets) {
    const std::string file = example("adult-verification-measured.json");
    // The client file is also read directly, so the expected deviations are worked out here from
    // its measured levels and not taken from the program.
    const json client = json::parse(read_text(file));
    const CommandResult r = run_fit("--output json " + file);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json doc = json::parse(r.out);
    int measured_signals = 0;
    for (const json& s : doc["signals"]) {
        const std::string label = s["signal"];
        ASSERT_TRUE(s["sii_unaided"].is_number()) << label;
        EXPECT_GT(s["sii_unaided"].get<double>(), 0.0) << label;
        EXPECT_LT(s["sii_unaided"].get<double>(), s["sii_aided"].get<double>()) << label;
        EXPECT_LE(s["sii_aided"].get<double>(), 1.0) << label;
        // A signal without measurements must lack both keys altogether, not carry them empty.
        if (!client["measured"].contains(label)) {
            EXPECT_FALSE(s["reports"].contains("deviation")) << label;
            EXPECT_FALSE(s.contains("sii_measured")) << label;
            continue;
        }
        ++measured_signals;
        std::map<int, double> target;
        for (const json& e : s["reports"]["targets"]["levels"]) target[e["frequency"]] = e["level"];
        std::map<int, double> deviation;
        for (const json& e : s["reports"]["deviation"]["levels"])
            deviation[e["frequency"]] = e["level"];
        int in_range = 0, within = 0;
        for (const json& e : client["measured"][label]) {
            const int f = e["frequency"];
            // Positive means that the measured level is above the target: 70 against 66 gives +4.
            // at() throws if a measured frequency has no target.
            const double d = e["level"].get<double>() - target.at(f);
            EXPECT_DOUBLE_EQ(deviation.at(f), d) << label << " " << f;
            // Both limits count, 500 and 4000 Hz. A deviation outside them is still reported but
            // enters neither total.
            if (f >= 500 && f <= 4000) {
                ++in_range;
                // Exactly 5 dB, above or below, still counts as within.
                within += std::fabs(d) <= 5.0 ? 1 : 0;
            }
        }
        // Together with the at() calls above, equal sizes show that there is no deviation without
        // a measured level.
        EXPECT_EQ(deviation.size(), client["measured"][label].size());
        EXPECT_EQ(s["deviation_bands"], in_range) << label;
        EXPECT_EQ(s["deviation_within_5db"], within) << label;
        EXPECT_TRUE(s["sii_measured"].is_number()) << label;
    }
    // Guards the branch above: if the labels in the client file no longer matched the signal
    // names, the loop would skip the deviation checks without failing.
    EXPECT_EQ(measured_signals, 2);

    const CommandResult csv = run_fit("--output csv " + file);
    // The index belongs to no frequency, so its row has 0 in that column. The leading newline ties
    // the match to the start of a row.
    EXPECT_NE(csv.out.find("\nadult-verification-measured,sii_aided@average speech,0,"),
              std::string::npos);
    EXPECT_NE(csv.out.find("\nadult-verification-measured,deviation@average speech,4000,"),
              std::string::npos);
    const CommandResult table = run_fit(file);
    EXPECT_NE(table.out.find("Speech Intelligibility Index"), std::string::npos);
    EXPECT_NE(table.out.find("Measured minus target (dB):"), std::string::npos);

    const kelvra_test::TempDataFolder temp;
    const std::string& dir = temp.path();
    ASSERT_EQ(run_fit("--plot " + dir + "/fit.svg " + file).exit_code, 0);
    const std::string svg = read_text(dir + "/fit.svg");
    const std::string group =
        "<g class=\"points\" data-quantity=\"measured\" data-label=\"Measured, average speech\">\n";
    const auto at = svg.find(group);
    ASSERT_NE(at, std::string::npos);
    // find returns a position in the whole text, so the start and the length of the opening tag
    // are taken off to get the length between the tags.
    const std::string points =
        svg.substr(at + group.size(), svg.find("</g>", at) - at - group.size());
    // Counting newlines counts points, as the group holds one point per line.
    EXPECT_EQ(std::count(points.begin(), points.end(), '\n'),
              static_cast<long>(client["measured"]["average speech"].size()));

    // A level at a frequency without a target, and a name that is no signal.
    json off = client;
    // Moves the first measured point to 3500 Hz, where this client has no target. The 0 in the
    // expected path is its index.
    off["measured"]["average speech"][0]["frequency"] = 3500;
    write_text(dir + "/off.json", off.dump());
    const CommandResult e1 = run_fit(dir + "/off.json");
    EXPECT_EQ(e1.exit_code, 2);
    EXPECT_NE(e1.err.find("/measured/average speech/0/frequency: no target at 3500 Hz"),
              std::string::npos)
        << e1.err;
    json unknown = client;
    // The points are copied from a valid signal, so the name is the one thing wrong with this
    // entry.
    unknown["measured"]["shouted speech"] = client["measured"]["soft speech"];
    write_text(dir + "/unknown.json", unknown.dump());
    const CommandResult e2 = run_fit(dir + "/unknown.json");
    EXPECT_EQ(e2.exit_code, 2);
    EXPECT_NE(e2.err.find("/measured/shouted speech: no signal named"), std::string::npos)
        << e2.err;
}
