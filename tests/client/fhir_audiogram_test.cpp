// Thresholds from health-record documents: both shapes records use, the
// errors that name the entry, and a round trip of the examples' audiograms.
#include "fhir_audiogram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client_json.h"
#include "session_json.h"

using kelvra_client::Fhir_Audiogram;
using kelvra_client::fhir_audiogram_from_text;
using kelvra_client::InputError;
using kelvra_client::Levels;
using nlohmann::json;

namespace {

// Health-record documents, read from the example files or built here from threshold_observation
// and bundle_of, go as text through fhir_audiogram_from_text. The tests compare each ear's
// thresholds as pairs, or the error message obtained by error_of. This returns a file's bytes
// unchanged, and an empty string if it cannot be opened.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds both the client files and, in its fhir subfolder, the record documents.
const std::filesystem::path kExamples = KELVRA_EXAMPLES_DIR;

// (frequency, level) pairs, for comparing with hand-written expectations.
std::vector<std::pair<int, double>> pairs(const Levels& levels) {
    std::vector<std::pair<int, double>> out;
    // Keeps the order of the levels, so a comparison checks their order as well as their values.
    for (const auto& e : levels) out.emplace_back(e.frequency, e.level);
    return out;
}

// A valid final result for one LOINC code, which fixes both the ear and the frequency. The error
// cases start from this and change it.
json threshold_observation(const char* code, double value) {
    // The JSON library turns a braced list of name and value pairs into an object and other lists
    // into arrays. The extra braces after "coding" therefore make an array holding one object, and
    // dropping a pair would change the document's shape.
    return {{"resourceType", "Observation"},
            {"status", "final"},
            {"code", {{"coding", {{{"system", "http://loinc.org"}, {"code", code}}}}}},
            {"valueQuantity",
             {{"value", value},
              {"unit", "dB"},
              {"system", "http://unitsofmeasure.org"},
              {"code", "dB"}}}};
}

// The position of a resource in the argument is its number in error paths: the second one is
// /entry/1/resource.
json bundle_of(std::vector<json> resources) {
    // Starts as an array, so that an empty list of resources would be written as [] and not null.
    json entries = json::array();
    for (auto& r : resources) entries.push_back({{"resource", std::move(r)}});
    return {{"resourceType", "Bundle"}, {"type", "collection"}, {"entry", entries}};
}

// Dumps the document first, so that the reader parses it as text just as it would a file. An
// accepted document gives "(accepted)", which equals none of the expected messages.
std::string error_of(const json& doc) {
    try {
        fhir_audiogram_from_text(doc.dump());
    } catch (const InputError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

// The ears need not share their frequencies: the panel has 3000 Hz for the left ear only, and the
// Bundle has 8000 Hz for the right ear only.
TEST(FhirAudiogram, PanelAndBundleGiveEachEarsThresholds) {
    const Fhir_Audiogram panel =
        fhir_audiogram_from_text(read_file(kExamples / "fhir/panel-audiogram.json"));
    EXPECT_EQ(
        pairs(panel.left),
        (std::vector<std::pair<int, double>>{
            {500, 20}, {1000, 25}, {2000, 40}, {3000, 50}, {4000, 55}, {6000, 60}, {8000, 65}}));
    EXPECT_EQ(pairs(panel.right),
              (std::vector<std::pair<int, double>>{
                  {500, 15}, {1000, 20}, {2000, 35}, {4000, 50}, {6000, 55}, {8000, 60}}));
    // The Bundle also holds a Patient (ignored) and a left 8 kHz result that
    // was not performed (no value, no error).
    const Fhir_Audiogram bundle =
        fhir_audiogram_from_text(read_file(kExamples / "fhir/bundle-audiogram.json"));
    EXPECT_EQ(pairs(bundle.left),
              (std::vector<std::pair<int, double>>{{500, 30}, {1000, 35}, {2000, 45}, {4000, 60}}));
    EXPECT_EQ(pairs(bundle.right), (std::vector<std::pair<int, double>>{
                                       {500, 25}, {1000, 30}, {2000, 50}, {4000, 65}, {8000, 70}}));
}

// Most documents take a result that would be accepted and change one thing in it, so the message
// can come only from that change.
TEST(FhirAudiogram, ErrorsNameTheEntry) {
    json preliminary = threshold_observation("89016-0", 30);
    preliminary["status"] = "preliminary";
    json hertz = threshold_observation("89016-0", 30);
    hertz["valueQuantity"]["code"] = "Hz";
    // With the code removed, the unit's text is all there is to judge by, and the error names
    // /valueQuantity/unit instead of the code.
    json text_unit = threshold_observation("89016-0", 30);
    text_unit["valueQuantity"].erase("code");
    text_unit["valueQuantity"]["unit"] = "dB SPL";
    // A panel holds its results as components. The first is valid, so the error must name the
    // second, /component/1; there is no /entry in the path because the Observation is the whole
    // document.
    json panel = {{"resourceType", "Observation"},
                  {"status", "final"},
                  {"code", {{"coding", {{{"system", "http://loinc.org"}, {"code", "89015-2"}}}}}},
                  {"component",
                   {threshold_observation("89016-0", 30), threshold_observation("12345-6", 30)}}};
    // The code itself is a known one, but it counts only together with the LOINC system.
    json other_system = threshold_observation("89016-0", 30);
    other_system["code"]["coding"][0]["system"] = "http://snomed.info/sct";
    // A missing value is an error only when no dataAbsentReason explains it.
    json no_value = threshold_observation("89016-0", 30);
    no_value.erase("valueQuantity");
    // 120 is still within the accepted range of -10 to 120, so only the comparator can cause the
    // error.
    json bound = threshold_observation("89016-0", 120);
    bound["valueQuantity"]["comparator"] = ">";
    json value_and_reason = threshold_observation("89016-0", 30);
    value_and_reason["dataAbsentReason"] = {{"text", "not performed"}};
    // 89016-0 and 89017-8 are the left and right ear at 1000 Hz, so the result would belong to two
    // ears at once.
    json two_codes = threshold_observation("89016-0", 30);
    two_codes["code"]["coding"].push_back({{"system", "http://loinc.org"}, {"code", "89017-8"}});

    // In the "twice" case the right ear's result stands between the two left ones and must not
    // count as a repeat, since a clash needs the same ear and the same frequency.
    const struct {
        const char* name;
        json doc;
        const char* message;
    } cases[] = {
        {"status", bundle_of({threshold_observation("89017-8", 30), preliminary}),
         "/entry/1/resource/status: status preliminary: only final, amended or corrected results "
         "are read"},
        {"unit code", bundle_of({hertz}),
         "/entry/0/resource/valueQuantity/code: unit Hz is not dB (hearing level)"},
        {"unit text", text_unit, "/valueQuantity/unit: unit dB SPL is not dB (hearing level)"},
        {"unknown code", panel, "/component/1: LOINC 12345-6 is not a pure-tone threshold code"},
        {"not LOINC", other_system, "/code: no LOINC coding (system http://loinc.org)"},
        {"twice",
         bundle_of({threshold_observation("89016-0", 30), threshold_observation("89017-8", 30),
                    threshold_observation("89016-0", 35)}),
         "/entry/2/resource: left ear at 1000 Hz given twice (also at /entry/0/resource)"},
        {"range", bundle_of({threshold_observation("89019-4", 130)}),
         "/entry/0/resource/valueQuantity/value: expected a threshold from -10 to 120 dB HL, got "
         "130"},
        {"no value", no_value, "/valueQuantity: missing (and no dataAbsentReason says why)"},
        {"no response up to a level", bundle_of({bound}),
         "/entry/0/resource/valueQuantity/comparator: a threshold given as > a level is a bound, "
         "not a threshold (for no response, leave the value out and give a dataAbsentReason)"},
        {"a value and a reason for none", value_and_reason,
         "/dataAbsentReason: a reason for no value beside a value: give one of them"},
        {"two LOINC codes", two_codes,
         "/code: two LOINC codes, 89016-0 and 89017-8: a result is one ear at one frequency"},
        {"empty", bundle_of({{{"resourceType", "Patient"}}}),
         "no pure-tone threshold in the document"},
        {"not a record", json{{"resourceType", "Patient"}},
         "/resourceType: expected \"Observation\" or \"Bundle\", got Patient"},
    };
    // The whole message has to match, path included, so a change of wording in the reader needs
    // the same change here.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.doc), c.message) << c.name;
}

// Every example client's thresholds at the coded frequencies, written as a
// Bundle here and read back, are the thresholds the client file gives.
TEST(FhirAudiogram, ExamplesRoundTrip) {
    // Frequency in Hz to the LOINC codes for the left ear and the right ear, in that order.
    const std::map<int, std::pair<const char*, const char*>> codes = {
        {500, {"89024-4", "89025-1"}},  {1000, {"89016-0", "89017-8"}},
        {2000, {"89018-6", "89019-4"}}, {3000, {"89020-2", "89021-0"}},
        {4000, {"89022-8", "89023-6"}}, {6000, {"89026-9", "89027-7"}},
        {8000, {"89028-5", "89029-3"}}};
    int examples = 0;
    for (const auto& file : std::filesystem::directory_iterator(kExamples)) {
        if (file.path().extension() != ".json") continue;
        const auto parsed = kelvra_client::client_file_from_json_text(read_file(file.path()), "x");
        if (!parsed.client) continue;  // one-ear client files only
        const kelvra_client::Client& client = *parsed.client;
        // Unit 1 is HL. The documents state hearing levels, so thresholds in another unit, such as
        // nHL for ABR transducers, are left out.
        if (client.unit != 1) continue;  // thresholds in dB HL only
        std::vector<json> observations;
        std::vector<std::pair<int, double>> expected;
        for (const auto& e : client.thresholds) {
            const auto code = codes.find(e.frequency);
            // A frequency without a code here, such as 750 Hz, is left out of both the document
            // and the expected list.
            if (code == codes.end()) continue;
            // The right ear as given, the left 5 dB worse, so the ears stay apart.
            observations.push_back(threshold_observation(code->second.second, e.level));
            // A threshold of 50 is written as 50 for the right ear and 55 for the left, so swapped
            // ears would fail. An example threshold above 115 would take the left ear past the
            // limit of 120, and the reader would refuse it.
            observations.push_back(threshold_observation(code->second.first, e.level + 5));
            expected.emplace_back(e.frequency, e.level);
        }
        // The reader rejects a document without any threshold, so such a client is skipped and not
        // counted.
        if (expected.empty()) continue;
        ++examples;
        const Fhir_Audiogram read = fhir_audiogram_from_text(bundle_of(observations).dump(2));
        EXPECT_EQ(pairs(read.right), expected) << file.path();
        // Shifts the list in place for the left ear, so the right ear has to be compared before
        // this.
        for (auto& e : expected) e.second += 5;
        EXPECT_EQ(pairs(read.left), expected) << file.path();
    }
    // Several kinds of file are skipped above; the minimum makes sure enough of them really made
    // the round trip.
    EXPECT_GE(examples, 4);
}
