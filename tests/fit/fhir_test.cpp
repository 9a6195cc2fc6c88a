// kelvra-fit --audiogram-fhir: a health record's thresholds fit exactly as the
// same thresholds typed into a client file, with the rest of the client from
// a client file or from options; errors name the file and the entry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_command.h"

using nlohmann::json;

namespace {

const std::string kPanel = std::string(KELVRA_EXAMPLES_DIR) + "/fhir/panel-audiogram.json";

// The panel example's thresholds, as its file gives them (dB HL).
const json kPanelLeft = json::parse(R"([{"frequency": 500, "level": 20},
  {"frequency": 1000, "level": 25}, {"frequency": 2000, "level": 40},
  {"frequency": 3000, "level": 50}, {"frequency": 4000, "level": 55},
  {"frequency": 6000, "level": 60}, {"frequency": 8000, "level": 65}])");
// The right ear has no 3000 Hz entry and differs from the left in its levels, so swapped ears
// would show in the comparison.
const json kPanelRight = json::parse(R"([{"frequency": 500, "level": 15},
  {"frequency": 1000, "level": 20}, {"frequency": 2000, "level": 35},
  {"frequency": 4000, "level": 50}, {"frequency": 6000, "level": 55},
  {"frequency": 8000, "level": 60}])");

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one. After a failed run it gives a null json instead of parsing, so the failure is
// reported with the arguments and the error text.
json fit_json(const std::string& arguments) {
    const CommandResult r = run_fit("--format json " + arguments);
    EXPECT_EQ(r.exit_code, 0) << arguments << ": " << r.err;
    return r.exit_code == 0 ? json::parse(r.out) : json();
}

}  // namespace

TEST(KelvraFitFhir, RecordThresholdsFitAsTypedOnes) {
    kelvra_test::TempDataFolder dir;
    // Options only: both ears of the panel, an ITE with 4 channels each.
    const json from_options =
        fit_json("--audiogram-fhir " + kPanel + " --age-months 720 --style ite --channels 4");
    // The id is the stem of the panel's file name. The options above name no transducer while the
    // typed client says insert-foamtip, so the two agree only if that is what the program takes
    // when the option is absent.
    json typed = {{"id", "panel-audiogram"}, {"age_months", 720}};
    // The first pair spells out its type and the second takes it from there. Both ears get the
    // same aid, as --style and --channels are given once for the two.
    for (const auto& [ear, levels] : {std::pair{"left", kPanelLeft}, {"right", kPanelRight}})
        typed["ears"][ear] = {
            {"assessment", {{"transducer", "insert-foamtip"}, {"thresholds", levels}}},
            {"hearing_aid", {{"style", "ite"}, {"channels", 4}}}};
    write_text(dir.path() + "/typed.json", typed.dump());
    const json expected = fit_json(dir.path() + "/typed.json");
    ASSERT_TRUE(expected.contains("ears"));
    // The ears are compared and not the whole documents; the binaural flag is checked on its own
    // below.
    EXPECT_EQ(from_options["ears"], expected["ears"]);
    EXPECT_EQ(from_options["binaural"], true);

    // A one-ear client file without thresholds, the left ear's from the record.
    json client = {{"age_months", 300},
                   {"assessment", {{"transducer", "headphone"}}},
                   {"hearing_aid", {{"style", "bte"}, {"vent", "2mm"}}}};
    // The file is written before the thresholds are added. The same object is then completed and
    // written again, so the two clients differ in nothing but the thresholds.
    write_text(dir.path() + "/aid.json", client.dump());
    client["assessment"]["thresholds"] = kPanelLeft;
    write_text(dir.path() + "/aid-typed.json", client.dump());
    const json left =
        fit_json("--audiogram-fhir " + kPanel + " --ear left " + dir.path() + "/aid.json");
    json left_typed = fit_json(dir.path() + "/aid-typed.json");
    left_typed["id"] = "aid";  // the id is the client file's stem
    // Here the whole documents must agree, once the id is set to the same name.
    EXPECT_EQ(left, left_typed);
}

TEST(KelvraFitFhir, ErrorsNameTheFileAndTheEntry) {
    kelvra_test::TempDataFolder dir;
    write_text(dir.path() + "/preliminary.json", R"({"resourceType": "Observation",
      "status": "preliminary", "code": {"coding": [{"system": "http://loinc.org",
      "code": "89016-0"}]}, "valueQuantity": {"value": 30, "code": "dB"}})");
    // This client is complete on its own, which sets up two conflicts below: with a record's
    // thresholds, and with options meant for a record.
    write_text(dir.path() + "/with-thresholds.json", R"({"age_months": 300,
      "assessment": {"transducer": "headphone", "thresholds": [{"frequency": 500, "level": 30}]}})");
    // An assessment without thresholds whose transducer implies nHL. It serves two cases: without
    // --ear the clash is two ears against one client, and with --ear right that is settled and the
    // units clash instead.
    write_text(dir.path() + "/abr.json",
               R"({"age_months": 6, "assessment": {"transducer": "abr-foamtip"}})");
    // Each message is a part of the expected text. Several cases combine more than one problem, so
    // they also fix which one is reported: --age-months beside a client file is named even though
    // that file has thresholds of its own.
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--audiogram-fhir " + dir.path() + "/preliminary.json --age-months 720",
         dir.path() + "/preliminary.json: /status: status preliminary: only final, amended or "
                      "corrected results are read"},
        {"--audiogram-fhir " + kPanel, "--audiogram-fhir without a client file needs --age-months"},
        {"--audiogram-fhir " + kPanel + " --age-months 720 --style behind",
         "--style: unknown style \"behind\""},
        {"--audiogram-fhir " + kPanel + " --age-months 720 --transducer abr-foamtip",
         "--transducer: the FHIR document's thresholds are in dB HL; abr-foamtip thresholds are "
         "in nHL"},
        {"--audiogram-fhir " + kPanel + " --age-months 720 --transducer ear-canal-spl",
         "--transducer: the FHIR document's thresholds are in dB HL; ear-canal-spl thresholds "
         "are in SPL"},
        {"--audiogram-fhir " + kPanel + " --age-months 720 --vent custom",
         "--vent: the custom vent takes its correction levels: give it in a client file"},
        {"--audiogram-fhir " + kPanel + " " + dir.path() + "/abr.json",
         "the FHIR document holds both ears and this client file one"},
        {"--audiogram-fhir " + kPanel + " --ear right " + dir.path() + "/abr.json",
         "/assessment/unit: the FHIR document's thresholds are in dB HL; this assessment's "
         "levels are in nHL"},
        {"--audiogram-fhir " + kPanel + " --ear left " + dir.path() + "/with-thresholds.json",
         "/assessment/thresholds: thresholds given here and in the FHIR document"},
        {"--audiogram-fhir " + kPanel + " --ear left --age-months 12 " + dir.path() +
             "/with-thresholds.json",
         "are for --audiogram-fhir without one"},
        {"--ear left " + dir.path() + "/with-thresholds.json", "go with --audiogram-fhir"},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_fit(c.arguments);
        EXPECT_EQ(r.exit_code, 2) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        // An error must leave standard output empty, so no partial fit can be taken for a result.
        EXPECT_TRUE(r.out.empty()) << c.arguments;
    }
}
