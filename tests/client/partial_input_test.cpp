// Real clinical input through the client layer on the shipped data: every
// list a client gives counts in the fitting at every frequency the library
// uses, or the client is refused naming the field. Nothing partial passes.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client_json.h"
#include "fitting.h"
#include "input_error.h"

using namespace kelvra_client;

namespace {

class PartialInput : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(KELVRA_DATA_DIR)); }
};

// A client file around an assessment and further top-level fields.
std::string client_text(const std::string& assessment, const std::string& more = "") {
    return R"({"age_months": 600, "assessment": )" + assessment + (more.empty() ? "" : ", ") +
           more + "}";
}

const char* kInsertTo4k = R"({"transducer": "insert-foamtip", "thresholds": [
    {"frequency": 250, "level": 30}, {"frequency": 500, "level": 35},
    {"frequency": 1000, "level": 40}, {"frequency": 2000, "level": 55},
    {"frequency": 4000, "level": 65}]})";

std::vector<unsigned> frequencies_of(const Quantity* q) {
    std::vector<unsigned> out;
    if (q != nullptr)
        for (const auto& e : q->levels) out.push_back(e.frequency);
    return out;
}

// The complete example of the client-file documentation.
std::string docs_example() {
    std::ifstream in(KELVRA_SOURCE_DIR "/docs/client-format.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::size_t heading = doc.find("## Complete example");
    const std::size_t start = doc.find("```json\n", heading);
    const std::size_t end = doc.find("```", start + 8);
    if (heading == std::string::npos || start == std::string::npos || end == std::string::npos)
        return "";
    return doc.substr(start + 8, end - start - 8);
}

}  // namespace

// Each case either fits with every threshold it gives converted and targets
// at all 21 frequencies for every signal, or is refused at the field.
TEST_F(PartialInput, MeasuredListsCountEverywhereOrAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<unsigned> thresholds;  // the threshold report's frequencies
        const char* refused_at;            // null when the client fits
    };
    const std::vector<unsigned> to_4k{250, 500, 1000, 2000, 4000};
    const Case cases[] = {
        {"a RECD measured at 500 and 1000 Hz on an audiogram to 4 kHz",
         client_text(kInsertTo4k, R"("transforms": [{"type": "recd", "values": [
            {"frequency": 500, "level": 5}, {"frequency": 1000, "level": 7}]}])"),
         to_4k, nullptr},
        {"a REDD measured at 500 and 2000 Hz",
         client_text(R"({"transducer": "headphone", "thresholds": [
            {"frequency": 250, "level": 30}, {"frequency": 500, "level": 35},
            {"frequency": 1000, "level": 40}, {"frequency": 2000, "level": 55},
            {"frequency": 4000, "level": 65}]})",
                     R"("transforms": [{"type": "redd", "values": [
            {"frequency": 500, "level": 9}, {"frequency": 2000, "level": 11}]}])"),
         to_4k, nullptr},
        {"a REUG measured at 1000 and 2000 Hz, insertion-gain targets",
         client_text(R"({"transducer": "soundfield-0", "thresholds": [
            {"frequency": 250, "level": 30}, {"frequency": 500, "level": 35},
            {"frequency": 1000, "level": 40}, {"frequency": 2000, "level": 55},
            {"frequency": 4000, "level": 65}]})",
                     R"("format": "real-ear-insertion-gain", "transforms": [{"type": "reug",
            "values": [{"frequency": 1000, "level": 3}, {"frequency": 2000, "level": 12}]}])"),
         to_4k, nullptr},
        {"an nHL-to-eHL correction measured at 500 and 1000 Hz",
         client_text(R"({"transducer": "abr-foamtip", "thresholds": [
            {"frequency": 500, "level": 50}, {"frequency": 1000, "level": 55},
            {"frequency": 2000, "level": 60}, {"frequency": 4000, "level": 65}],
            "abr_correction": [{"frequency": 500, "level": 10}, {"frequency": 1000, "level": 5}]})"),
         {500, 1000, 2000, 4000},
         nullptr},
        {"the documentation's complete example", docs_example(), to_4k, nullptr},
        {"a compression threshold list of one level",
         client_text(kInsertTo4k, R"("overrides": {"compression_threshold": [
            {"frequency": 1000, "level": 50}]})"),
         {},
         "/overrides/compression_threshold"},
        {"an expansion threshold list of one level",
         client_text(kInsertTo4k, R"("overrides": {"expansion_threshold": [
            {"frequency": 2000, "level": 30}]})"),
         {},
         "/overrides/expansion_threshold"},
        {"a measured RECD of one level",
         client_text(kInsertTo4k, R"("transforms": [{"type": "recd", "values": [
            {"frequency": 1000, "level": 7}]}])"),
         {},
         "/transforms/0/values"},
        {"a custom vent of one level",
         client_text(kInsertTo4k, R"("hearing_aid": {"vent": {"type": "custom", "levels": [
            {"frequency": 500, "level": -3}]}})"),
         {},
         "/hearing_aid/vent/levels"},
        {"bone conduction at none of the air-bone gap frequencies",
         client_text(R"({"transducer": "insert-foamtip", "thresholds": [
            {"frequency": 500, "level": 35}, {"frequency": 1000, "level": 40}],
            "bone_conduction": [{"frequency": 3000, "level": 20}]})"),
         {},
         "/assessment/bone_conduction"},
        {"a measured UCL on ABR thresholds (never used)",
         client_text(R"({"transducer": "abr-foamtip", "thresholds": [
            {"frequency": 500, "level": 50}, {"frequency": 1000, "level": 55}],
            "ucl": [{"frequency": 500, "level": 100}, {"frequency": 1000, "level": 105}]})"),
         {},
         "/assessment/ucl"},
        {"a REDD with insert earphones (never used)",
         client_text(kInsertTo4k, R"("transforms": [{"type": "redd", "values": [
            {"frequency": 500, "level": 9}, {"frequency": 2000, "level": 11}]}])"),
         {},
         "/transforms/0/values"},
        {"a REUG at 45 degrees for a loudspeaker at 0 (never used)",
         client_text(R"({"transducer": "soundfield-0", "thresholds": [
            {"frequency": 500, "level": 35}, {"frequency": 1000, "level": 40}]})",
                     R"("transforms": [{"type": "reug", "procedure": "azimuth-45", "values": [
            {"frequency": 500, "level": 2}, {"frequency": 2000, "level": 12}]}])"),
         {},
         "/transforms/0/values"},
        {"two RECDs (the second would replace the first)",
         client_text(kInsertTo4k, R"("transforms": [
            {"type": "recd", "values": [{"frequency": 500, "level": 5}, {"frequency": 1000, "level": 7}]},
            {"type": "recd", "values": [{"frequency": 500, "level": 6}, {"frequency": 1000, "level": 8}]}])"),
         {},
         "/transforms/1/values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.text.empty());
        if (c.refused_at != nullptr) {
            try {
                client_from_json_text(c.text, "x");
                ADD_FAILURE() << "accepted";
            } catch (const InputError& e) {
                EXPECT_EQ(e.where(), c.refused_at) << e.what();
            }
            continue;
        }
        const Fit fit = fit_client(client_from_json_text(c.text, "x"));
        EXPECT_EQ(no_targets_reason(fit), "");
        EXPECT_EQ(frequencies_of(find_quantity(fit.assessment, "threshold")), c.thresholds);
        for (const SignalFit& s : fit.signals) {
            SCOPED_TRACE(s.label);
            EXPECT_EQ(frequencies_of(find_quantity(s.quantities, "targets")).size(), 21u);
        }
    }
}
