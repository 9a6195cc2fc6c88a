// The client-file reader: vocabulary, defaults, and errors that name the JSON path.
#include "client_json.h"

#include <gtest/gtest.h>

using kelvra_client::Client;
using kelvra_client::client_from_json_text;
using kelvra_client::InputError;

namespace {

// JSON texts go through client_from_json_text, and the tests check either the Client that comes
// back or, through error_of, the message of the InputError thrown. This text gives only an age, a
// transducer and two thresholds, so the remaining fields show their defaults.
const char* kMinimal = R"({"age_months": 600, "assessment": {"transducer": "headphone",
  "thresholds": [{"frequency": 500, "level": 40}, {"frequency": 1000, "level": 50}]}})";

// Returns the message of the rejection. An accepted text gives "(accepted)", which contains none
// of the expected messages, so a missing error fails its case. Other exception types are not
// caught and fail the test.
std::string error_of(const std::string& text) {
    try {
        client_from_json_text(text, "x");
    } catch (const InputError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

// The key under "measured" has to be the name of one of the signals; here it is the name the
// reader makes for a pure tone at level 60. The levels are given as 2000 Hz before 500 Hz and must
// stay in that order, not be sorted.
TEST(ClientJson, MeasuredResponsesKeepTheirSignalAndOrder) {
    const Client c = client_from_json_text(
        R"({"age_months": 600, "assessment": {"transducer": "headphone",
  "thresholds": [{"frequency": 500, "level": 40}, {"frequency": 1000, "level": 40}]},
  "signal": [{"type": "speech", "effort": "average"}, {"type": "pure-tone", "level": 60}],
  "measured": {"pure tone 60 dB": [{"frequency": 2000, "level": 30}, {"frequency": 500, "level": 20}]}})",
        "x");
    // Sizes are asserted before elements are indexed, so a short list fails the test instead of
    // being read past its end.
    ASSERT_EQ(c.measured.size(), 1u);
    EXPECT_EQ(c.measured[0].signal, "pure tone 60 dB");
    ASSERT_EQ(c.measured[0].levels.size(), 2u);
    EXPECT_EQ(c.measured[0].levels[0].frequency, 2000);
    EXPECT_EQ(c.measured[0].levels[1].level, 20.0);
}

// The second argument becomes the id because the text gives none.
TEST(ClientJson, MinimalClientTakesTheDefaults) {
    const Client c = client_from_json_text(kMinimal, "file-stem");
    EXPECT_EQ(c.id, "file-stem");
    EXPECT_EQ(c.age_months, 600u);
    // The code for "headphone".
    EXPECT_EQ(c.transducer, 4);
    EXPECT_EQ(c.unit, 1);         // HL
    EXPECT_EQ(c.client_type, 1);  // adult from 216 months
    EXPECT_EQ(c.style, 0);
    EXPECT_EQ(c.circuit, 1);
    EXPECT_EQ(c.format, 0);
    // The reader leaves the list empty instead of filling in default signals, so code that uses
    // the client can tell that none were given.
    EXPECT_TRUE(c.signals.empty());
    ASSERT_EQ(c.thresholds.size(), 2u);
    EXPECT_EQ(c.thresholds[1].frequency, 1000);
    EXPECT_EQ(c.thresholds[1].level, 50.0);
}

// Gives nearly every optional field a value other than its default, so that a word which is
// ignored shows up as the default code: style would stay 0 instead of 4, circuit 1 instead of 0,
// format 0 instead of 4.
TEST(ClientJson, WordsBecomeTheLibraryValues) {
    const Client c = client_from_json_text(R"({"age_months": 6, "client_type": "child",
      "binaural": true, "format": "coupler-spl",
      "assessment": {"transducer": "abr-earmold", "thresholds": [{"frequency": 1000, "level": 60},
                                                                 {"frequency": 2000, "level": 65}],
                     "abr_correction": [{"frequency": 1000, "level": -10},
                                        {"frequency": 2000, "level": -8}]},
      "transforms": [{"type": "aid-recd", "procedure": "ha2-earmold",
                      "values": [{"frequency": 1000, "level": 12}, {"frequency": 2000, "level": 14}]}],
      "hearing_aid": {"style": "cic-deep", "circuit": "linear", "channels": [1000, 8000],
                      "vent": {"type": "open", "levels": [{"frequency": 500, "level": -8},
                                                      {"frequency": 1000, "level": -2}]},
                      "program": "speech-weighted"},
      "signal": [{"type": "speech", "effort": "loud"}, {"type": "pure-tone", "level": 70}],
      "overrides": {"compression_threshold": 55,
                    "expansion_threshold": [{"frequency": 1000, "level": 30},
                                            {"frequency": 2000, "level": 28}]}})",
                                           "x");
    EXPECT_EQ(c.transducer, 3);
    // The unit follows from the transducer; the text does not give one.
    EXPECT_EQ(c.unit, 4);  // nHL for ABR transducers
    EXPECT_EQ(c.client_type, 0);
    EXPECT_TRUE(c.binaural);
    EXPECT_EQ(c.format, 4);
    ASSERT_EQ(c.transforms.size(), 1u);
    EXPECT_EQ(c.transforms[0].type, 3);
    EXPECT_EQ(c.transforms[0].procedure, 4);
    EXPECT_EQ(c.style, 4);
    EXPECT_EQ(c.circuit, 0);
    // An array under "channels" is read as cut-off frequencies, while a single integer is a
    // channel count from 1 to 17.
    EXPECT_EQ(c.cutoffs, (std::vector<unsigned short>{1000, 8000}));
    EXPECT_EQ(c.vent, 5);
    EXPECT_EQ(c.vent_levels.size(), 2u);
    EXPECT_EQ(c.program, 1);
    ASSERT_EQ(c.signals.size(), 2u);
    // The effort word is stored as a number, 74 for "loud".
    EXPECT_EQ(c.signals[0].effort, 74);
    EXPECT_EQ(c.signals[1].kind, kelvra_client::Signal::PURE_TONE);
    // A single number fills `overall`, as 55 does here; a list by frequency fills `levels`, as the
    // expansion threshold does below.
    ASSERT_TRUE(c.compression_override && c.compression_override->overall);
    EXPECT_EQ(*c.compression_override->overall, 55.0);
    ASSERT_TRUE(c.expansion_override);
    EXPECT_EQ(c.expansion_override->levels.size(), 2u);
}

// Giving "levels" makes a signal one of bands whatever its type, and the type is kept beside the
// kind.
TEST(ClientJson, SignalsOfBandLevelsKeepTheirTypeAndLevels) {
    const Client c = client_from_json_text(
        R"({"age_months": 600, "assessment": {"transducer": "headphone",
  "thresholds": [{"frequency": 500, "level": 40}, {"frequency": 1000, "level": 40}]},
  "signal": [{"type": "composite", "levels": [{"frequency": 2000, "level": 60},
                                              {"frequency": 750, "level": 55}]},
             {"levels": [{"frequency": 3000, "level": 50}], "label": "one band"}]})",
        "x");
    ASSERT_EQ(c.signals.size(), 2u);
    const kelvra_client::Signal& composite = c.signals[0];
    EXPECT_EQ(composite.kind, kelvra_client::Signal::BANDS);
    EXPECT_EQ(composite.type, 2);
    ASSERT_EQ(composite.bands.size(), 2u);
    // The bands stay in the order given, 2000 Hz before 750 Hz, although the generated label lists
    // them ascending as 750/2000.
    EXPECT_EQ(composite.bands[0].frequency, 2000);
    EXPECT_EQ(composite.bands[1].level, 55.0);
    EXPECT_EQ(composite.label, "composite bands 750/2000 Hz");
    EXPECT_EQ(c.signals[1].type, 0);  // speech unless told
    // A label in the file takes the place of the generated one.
    EXPECT_EQ(c.signals[1].label, "one band");
}

// Each text breaks one rule, and the expected message starts with the JSON path of the offending
// value where there is one. List positions count from 0, so an error in the fourth threshold is at
// /assessment/thresholds/3.
TEST(ClientJson, ErrorsNameThePathAndTheReason) {
    // Stops inside the open thresholds array. A case adds its levels and closes the array and the
    // assessment with ]}, then may add more top-level fields before the last brace.
    const std::string base =
        R"({"age_months": 600, "assessment": {"transducer": "headphone", "thresholds": [)";
    // Closed up to the end of the assessment, with only the outer object open, so a case continues
    // with a comma and a field or simply closes it. Its two thresholds are valid, which leaves the
    // added field as the cause of the error.
    const std::string two =
        base + R"({"frequency": 500, "level": 1}, {"frequency": 1000, "level": 1}]})";
    // Paths are JSON pointers, in which a slash inside a key is written ~1: the key speech/1
    // appears as speech~11.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{", "malformed JSON"},
        {"[]", "expected an object, got an array"},
        {R"({"assessment": {}})", "/age_months: missing"},
        {R"({"age_months": -1})", "/age_months: expected an integer from 1 to 65535"},
        {R"({"age_months": 12.5})", "/age_months: expected an integer from 1 to 65535"},
        {R"({"age_months": 12, "colour": 1})", "/colour: unknown field"},
        {base +
             R"({"frequency": 500, "level": 1}, {"frequency": 750, "level": 1}, {"frequency": 1000, "level": 1}, {"frequency": 70000, "level": 1}]}})",
         "/assessment/thresholds/3/frequency: expected an integer from 1 to 65535"},
        {base + R"({"frequency": 500, "level": "loud"}]}})",
         "/assessment/thresholds/0/level: expected a level in dB"},
        {base + R"({"frequency": 500, "level": 1}, {"frequency": 500, "level": 2}]}})",
         "/assessment/thresholds/1/frequency: frequency 500 given twice"},
        {base + "]}}", "/assessment/thresholds: expected at least one level"},
        {R"({"age_months": 1, "assessment": {"transducer": "bone", "thresholds": []}})",
         "/assessment/transducer: unknown transducer \"bone\""},
        {base + R"({"frequency": 500, "level": 1}]}, "hearing_aid": {"vent": "open"}})",
         "/hearing_aid/vent: a custom or open vent is an object"},
        {base + R"({"frequency": 500, "level": 1}]}, "hearing_aid": {"channels": 18}})",
         "/hearing_aid/channels: expected an integer from 1 to 17"},
        {base + R"({"frequency": 500, "level": 1}]}, "hearing_aid": {"channels": [2000, 1000]}})",
         "/hearing_aid/channels/1: cut-off frequencies must ascend"},
        {base + R"({"frequency": 500, "level": 1}]}, "signal": {"type": "speech"}})",
         "/signal: speech needs exactly one of"},
        {base + R"({"frequency": 500, "level": 1}]}, "signal": {"type": "speech", "levels": []}})",
         "/signal/levels: expected at least one level"},
        {base + R"({"frequency": 500, "level": 1}]}, "signal": {"type": "pure-tone", "level": 60,)"
                R"( "levels": [{"frequency": 500, "level": 60}]}})",
         "/signal/level: a signal of band levels takes no \"level\""},
        {two + R"(, "signal": {"levels": [{"frequency": 500, "level": 130}]}})",
         "a signal's band level is from -10 to 120 dB; got 130 dB at 500 Hz"},
        {base + R"({"frequency": 500, "level": 1}]}, "format": "2cc"})",
         "/format: unknown format \"2cc\""},
        {two + R"(, "measured": []})",
         "/measured: expected an object of levels by signal name, got an array"},
        {two + R"(, "measured": {"speech/1": []}})",
         "/measured/speech~11: no signal named \"speech/1\" (signals: \"soft speech\", "
         "\"average speech\", \"loud speech\")"},
        {two + R"(, "measured": {"soft speech": []}})",
         "/measured/soft speech: expected at least one level"},
        {two + R"(, "measured": {"soft speech": [{"frequency": 500, "level": "x"}]}})",
         "/measured/soft speech/0/level: expected a level in dB"},
        {two + R"(, "measured": {"tone": [{"frequency": 500, "level": 1}]},)"
               R"( "signal": [{"type": "pure-tone", "level": 60, "label": "tone"},)"
               R"( {"type": "speech", "effort": "soft", "label": "tone"}]})",
         "/signal/1: a second signal labelled \"tone\""},
    };
    // The expected text may stand anywhere in the message, so wording around it can change without
    // failing a case. The text and the full message are printed only on failure.
    for (const auto& c : cases) {
        EXPECT_NE(error_of(c.text).find(c.message), std::string::npos)
            << c.text << "\n  gave: " << error_of(c.text);
    }
}
