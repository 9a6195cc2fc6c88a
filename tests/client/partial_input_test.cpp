// Real clinical input through the client layer on the shipped data: every
// list a client gives counts in the fitting at every frequency the library
// uses, or the client is refused naming the field. Nothing partial passes.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch_rows.h"
#include "client_json.h"
#include "fitting.h"
#include "input_error.h"
#include "output.h"

using namespace kelvra_client;

namespace {

// Each TEST_F below runs on a fresh object of this fixture, so the library's data path is set
// before every test body and no test depends on another having run first.
class PartialInput : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body. With a bad data directory,
    // each test therefore reports this one line instead of a long list of misleading refusals and
    // missing targets.
    void SetUp() override { ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(KELVRA_DATA_DIR)); }
};

// A client file around an assessment and further top-level fields.
std::string client_text(const std::string& assessment, const std::string& more = "") {
    // Both arguments are pasted in as raw JSON text. `more` holds bare members, without outer
    // braces or a leading comma; the comma is added only when `more` is not empty, since JSON
    // allows none before the closing brace. With the assessment {} and more "format":
    // "coupler-spl", the result is {"age_months": 600, "assessment": {}, "format": "coupler-spl"}.
    // A case that needs another age has to write its whole document itself.
    return R"({"age_months": 600, "assessment": )" + assessment + (more.empty() ? "" : ", ") +
           more + "}";
}

// A complete object, closing brace included, so nothing can be appended to the assessment; further
// text goes into the `more` argument of client_text. Its five frequencies are the ones a test
// expects back in the threshold report, so a change here has to be made in those lists too.
const char* kInsertTo4k = R"({"transducer": "insert-foamtip", "thresholds": [
    {"frequency": 250, "level": 30}, {"frequency": 500, "level": 35},
    {"frequency": 1000, "level": 40}, {"frequency": 2000, "level": 55},
    {"frequency": 4000, "level": 65}]})";

// Keeps the order of the levels, so a comparison with an expected list also checks order and
// duplicates, not just which frequencies are present.
std::vector<unsigned> frequencies_of(const Quantity* q) {
    std::vector<unsigned> out;
    // A quantity that was not found arrives as null and gives an empty list. The caller's
    // comparison then fails with a readable message instead of the test crashing on the pointer.
    if (q != nullptr)
        for (const auto& e : q->levels) out.push_back(e.frequency);
    return out;
}

// The complete example of the client-file documentation.
std::string docs_example() {
    // The document is read from the source tree when the test runs, so an edit to the
    // documentation is tested without copying the example here. If the file cannot be opened, the
    // text stays empty, the searches below find nothing and the function returns an empty string.
    std::ifstream in(KELVRA_SOURCE_DIR "/docs/client-format.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    // Searching for the heading first skips JSON blocks that stand earlier in the document. If the
    // heading is missing, the next search starts at npos and finds nothing either.
    const std::size_t heading = doc.find("## Complete example");
    const std::size_t start = doc.find("```json\n", heading);
    // The opening fence with its line break is 8 characters long (three backticks, "json", one
    // newline). Starting after it keeps this search from finding the opening fence again. If
    // `start` is npos the sum wraps round to 7 and `end` means nothing, which is why all three
    // positions are checked before any is used.
    const std::size_t end = doc.find("```", start + 8);
    if (heading == std::string::npos || start == std::string::npos || end == std::string::npos)
        return "";
    // The length leaves out the opening fence: with start at 100 and end at 150, the example is
    // the 42 characters from position 108.
    return doc.substr(start + 8, end - start - 8);
}

}  // namespace

// Each case either fits with every threshold it gives converted and targets
// at all 21 frequencies for every signal, or is refused at the field.
TEST_F(PartialInput, MeasuredListsCountEverywhereOrAreRefused) {
    // One table serves both outcomes, and `refused_at` decides which checks a case gets.
    struct Case {
        const char* name;
        std::string text;
        // Left empty in the refused cases, where the loop moves on before reading it.
        std::vector<unsigned> thresholds;  // the threshold report's frequencies
        const char* refused_at;            // null when the client fits
    };
    // The frequencies of the five-point audiograms in the cases. The ABR case has no threshold at
    // 250 Hz and so spells out its own list.
    const std::vector<unsigned> to_4k{250, 500, 1000, 2000, 4000};
    // The texts are built here, before the loop starts, so the documentation file is read once at
    // this point even if an earlier case goes on to fail.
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
        // Adds the case's name to each failure reported in this pass of the loop, since the line
        // number alone is the same for all cases.
        SCOPED_TRACE(c.name);
        // Catches an example that docs_example could not find. As a fatal check it ends the whole
        // test, so a moved heading or fence shows up here and not as an obscure parse error.
        ASSERT_FALSE(c.text.empty());
        if (c.refused_at != nullptr) {
            // Only InputError counts as a refusal. An exception of another type leaves this block
            // and fails the test.
            try {
                // The refusal has to come from reading the text alone: fit_client is not called in
                // this branch, so a check that moved from parsing to fitting would be reported as
                // "accepted".
                client_from_json_text(c.text, "x");
                ADD_FAILURE() << "accepted";
            } catch (const InputError& e) {
                // The whole path is compared, index included: with two RECDs the error must point
                // at /transforms/1/values, the second list, and not at the first.
                EXPECT_EQ(e.where(), c.refused_at) << e.what();
            }
            continue;
        }
        // No try block here on purpose of the check: an InputError for a case that should fit
        // escapes and fails the test.
        const Fit fit = fit_client(client_from_json_text(c.text, "x"));
        EXPECT_EQ(no_targets_reason(fit), "");
        // This is where a partly used correction would show. With a RECD given only at 500 and
        // 1000 Hz, a conversion limited to those points would report two thresholds instead of the
        // five from 250 to 4000 Hz.
        EXPECT_EQ(frequencies_of(find_quantity(fit.assessment, "threshold")), c.thresholds);
        for (const SignalFit& s : fit.signals) {
            SCOPED_TRACE(s.label);
            // Counts the targets over the library's full range, not only where the audiogram has
            // points: five thresholds still have to give 21 targets. A missing "targets" quantity
            // counts as 0 and fails.
            EXPECT_EQ(frequencies_of(find_quantity(s.quantities, "targets")).size(), 21u);
        }
    }
}

// A signal level at the edge of what the library prescribes for is fitted,
// with targets at every frequency: speech just above 40 dB and at 85 dB, a
// composite from 50 to 85 dB, a pure tone from 50 to 120 dB.
TEST_F(PartialInput, SignalLevelsAtTheEdgesOfTheirRangesAreFitted) {
    // Speech starts at 40.001 because its range excludes 40 itself, while the other limits listed
    // are included in theirs. The values just outside are covered by the refusal test below, so a
    // change of range needs both tables changed.
    const char* const signals[] = {
        R"({"type": "speech", "level": 40.001})", R"({"type": "speech", "level": 85})",
        R"({"type": "composite", "level": 50})",  R"({"type": "composite", "level": 85})",
        R"({"type": "pure-tone", "level": 50})",  R"({"type": "pure-tone", "level": 120})",
    };
    for (const char* signal : signals) {
        SCOPED_TRACE(signal);
        // The signal is given as a single object, not an array; other tests use the array form, so
        // both spellings stay covered.
        const Fit fit = fit_client(client_from_json_text(
            client_text(kInsertTo4k, std::string("\"signal\": ") + signal), "x"));
        // Fatal, because the next line indexes the first signal. It also shows that a given signal
        // replaces the default soft, average and loud speech instead of joining them.
        ASSERT_EQ(fit.signals.size(), 1u);
        EXPECT_EQ(frequencies_of(find_quantity(fit.signals[0].quantities, "targets")).size(), 21u);
    }
}

// Levels no audiometer presents, no ear measures and the library does not
// prescribe for are refused naming the field and its range; so is a label
// that two signals share (a measured response could belong to either).
TEST_F(PartialInput, ImplausibleOrAmbiguousInputIsRefused) {
    // An assessment whose `field` holds `level` at 500 Hz.
    const auto with_level = [](const std::string& field, const char* level) {
        // The level is passed as text and not as a number, so digits such as those of 120.0000001
        // reach the parser exactly as written. The second entry, 40 dB at 1000 Hz, is in range for
        // each field tested and keeps the list at two levels, so the refusal can only come from
        // the level at 500 Hz.
        const std::string list = R"([{"frequency": 500, "level": )" + std::string(level) +
                                 R"(}, {"frequency": 1000, "level": 40}])";
        // Thresholds need their own document: appended to the one below, the object would hold the
        // "thresholds" key twice.
        if (field == "thresholds")
            return client_text(R"({"transducer": "insert-foamtip", "thresholds": )" + list + "}");
        // The other fields are placed beside two ordinary thresholds, so the field under test is
        // the only thing wrong with the assessment.
        return client_text(R"({"transducer": "insert-foamtip", "thresholds": [
            {"frequency": 500, "level": 35}, {"frequency": 1000, "level": 40}], ")" +
                           field + "\": " + list + "}");
    };
    // An acceptable assessment for the cases whose error lies elsewhere in the document. It is a
    // closed object, so those cases add only top-level fields.
    const std::string plain = R"({"transducer": "insert-foamtip", "thresholds": [
            {"frequency": 500, "level": 35}, {"frequency": 1000, "level": 40}]})";
    const struct {
        const char* name;
        std::string text;
        const char* where;
        // Matched as a substring, so a case may give just the range or go on to the offending
        // level and frequency. Where the text includes "got 120.0000001", it also checks that the
        // value is not rounded in the message to look as if it were in range.
        const char* range;  // part of the message
    } cases[] = {
        {"a threshold of -200 dB HL", with_level("thresholds", "-200"), "/assessment/thresholds",
         "from -10 to 120 dB; got -200 dB at 500 Hz"},
        {"a threshold of 130 dB HL", with_level("thresholds", "130"), "/assessment/thresholds",
         "from -10 to 120 dB"},
        {"a UCL of 160 dB HL", with_level("ucl", "160"), "/assessment/ucl", "from 0 to 140 dB"},
        {"bone conduction at 95 dB HL", with_level("bone_conduction", "95"),
         "/assessment/bone_conduction", "from -10 to 80 dB"},
        {"a RECD of 60 dB", client_text(plain, R"("transforms": [{"type": "recd", "values": [
            {"frequency": 500, "level": 60}, {"frequency": 1000, "level": 7}]}])"),
         "/transforms/0/values", "from -40 to 40 dB"},
        {"a custom vent of -90 dB",
         client_text(plain, R"("hearing_aid": {"vent": {"type": "custom", "levels": [
            {"frequency": 500, "level": -90}, {"frequency": 1000, "level": -3}]}})"),
         "/hearing_aid/vent/levels", "from -60 to 20 dB"},
        {"a compression threshold of 150 dB SPL",
         client_text(plain, R"("overrides": {"compression_threshold": 150})"),
         "/overrides/compression_threshold", "from 0 to 120 dB SPL"},
        {"speech at 30 dB", client_text(plain, R"("signal": {"type": "speech", "level": 30})"),
         "/signal/0", "from above 40 to 85 dB"},
        {"speech at 95 dB", client_text(plain, R"("signal": {"type": "speech", "level": 95})"),
         "/signal/0", "from above 40 to 85 dB"},
        {"a composite at 90 dB",
         client_text(plain, R"("signal": {"type": "composite", "level": 90})"), "/signal/0",
         "from 50 to 85 dB"},
        {"a pure tone at 45 dB",
         client_text(plain, R"("signal": {"type": "pure-tone", "level": 45})"), "/signal/0",
         "from 50 to 120 dB"},
        {"a threshold just above 120 dB HL", with_level("thresholds", "120.0000001"),
         "/assessment/thresholds", "from -10 to 120 dB; got 120.0000001 dB at 500 Hz"},
        {"speech just above 85 dB",
         client_text(plain, R"("signal": {"type": "speech", "level": 85.00001})"), "/signal/0",
         "to 85 dB; got 85.00001"},
        {"a label with a line break",
         client_text(plain, R"("signal": {"type": "speech", "level": 60, "label": "a\nb"})"),
         "/signal/0",
         "a label may not hold control characters (tab, line break, ...): \"a\\x0Ab\""},
        {"a label with an escape sequence",
         client_text(plain, R"("signal": {"type": "speech", "level": 60, "label": "\u001b[31m"})"),
         "/signal/0", "a label may not hold control characters"},
        {"an empty label",
         client_text(plain, R"("signal": {"type": "speech", "level": 60, "label": ""})"),
         "/signal/0", "an empty label"},
        // The library would take each of these as dB HL without a word.
        {"insert-earphone thresholds in SF",
         client_text(R"({"transducer": "insert-foamtip", "unit": "SF", "thresholds": [
            {"frequency": 500, "level": 35}, {"frequency": 1000, "level": 40}]})"),
         "/assessment/unit", "insert-foamtip thresholds are in HL or SPL, not SF"},
        {"headphone thresholds in no unit",
         client_text(R"({"transducer": "headphone", "unit": "none", "thresholds": [
            {"frequency": 500, "level": 35}, {"frequency": 1000, "level": 40}]})"),
         "/assessment/unit", "headphone thresholds are in HL or SPL, not none"},
        {"ABR thresholds in HL",
         client_text(R"({"transducer": "abr-earmold", "unit": "HL", "thresholds": [
            {"frequency": 500, "level": 35}, {"frequency": 1000, "level": 40}]})"),
         "/assessment/unit", "abr-earmold thresholds are in nHL, eHL or SPL, not HL"},
        {"ear-canal thresholds in HL",
         client_text(R"({"transducer": "ear-canal-spl", "unit": "HL", "thresholds": [
            {"frequency": 500, "level": 35}, {"frequency": 1000, "level": 40}]})"),
         "/assessment/unit", "ear-canal-spl thresholds are in SPL, not HL"},
        // Each would be measured the default way in silence.
        {"a RECD at an azimuth",
         client_text(plain, R"("transforms": [{"type": "recd", "procedure": "azimuth-45",
            "values": [{"frequency": 500, "level": 5}, {"frequency": 1000, "level": 7}]}])"),
         "/transforms/0/procedure",
         "the procedure azimuth-45 says nothing of a recd; it takes default, ha1-foamtip"},
        {"a REUG in a coupler",
         client_text(plain, R"("transforms": [{"type": "reug", "procedure": "ha2-earmold",
            "values": [{"frequency": 500, "level": 5}, {"frequency": 1000, "level": 7}]}])"),
         "/transforms/0/procedure",
         "the procedure ha2-earmold says nothing of a reug; it takes default, azimuth-0"},
        {"speech of one band off the library's frequencies",
         client_text(plain, R"("signal": {"levels": [{"frequency": 3500, "level": 60}]})"),
         "/signal/0", "a signal given by its bands needs a band at a frequency the library uses"},
        // Every channel would lie below the library's frequencies: no targets.
        {"cut-offs all below 200 Hz",
         client_text(plain, R"("hearing_aid": {"channels": [100, 150]})"), "/hearing_aid/channels",
         "the last cut-off is the top of the range: it is from 200 to 8000 Hz"},
        {"a second signal of bands off the library's frequencies only",
         client_text(plain, R"("signal": [{"type": "speech", "level": 60}, {"levels": [
            {"frequency": 3500, "level": 60}, {"frequency": 9000, "level": 50}]}])"),
         "/signal/1",
         "8000 Hz; see docs/client-format.md), not only at 3500, 9000 Hz: it has "
         "targets at its bands only"},
        {"two signals with one label",
         client_text(plain, R"("signal": [{"type": "speech", "level": 60, "label": "a"},
            {"type": "speech", "level": 70, "label": "a"}])"),
         "/signal/1", "a second signal labelled \"a\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Every case in this table must be refused while the client is read, before any
            // fitting is done.
            client_from_json_text(c.text, "x");
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            // Place and wording are checked separately and neither check is fatal, so a case that
            // names the wrong field still shows whether its message was right.
            EXPECT_EQ(e.where(), c.where) << e.what();
            EXPECT_NE(e.message().find(c.range), std::string::npos) << e.what();
        }
    }
    // A measured response out of what a probe or a coupler measures.
    const struct {
        const char* name;
        // Top-level members for client_text. None of them gives a signal, so "average speech"
        // refers to one of the default signals.
        const char* more;
        const char* message;
    } measured[] = {
        {"real-ear SPL of -200 dB", R"("measured": {"average speech": [
            {"frequency": 500, "level": -200}]})",
         "a measured level is from 0 to 140 dB; got -200 dB at 500 Hz"},
        {"coupler gain of 150 dB", R"("format": "coupler-gain", "measured": {"average speech": [
            {"frequency": 1000, "level": 150.25}]})",
         "a measured gain is from -40 to 100 dB; got 150.25 dB at 1000 Hz"},
        {"coupler SPL of 200 dB", R"("format": "coupler-spl", "measured": {"average speech": [
            {"frequency": 500, "level": 60}, {"frequency": 2000, "level": 200}]})",
         "a measured level is from 0 to 140 dB; got 200 dB at 2000 Hz"},
        {"insertion gain of -45 dB", R"("format": "real-ear-insertion-gain", "measured": {
            "average speech": [{"frequency": 4000, "level": -45}]})",
         "a measured gain is from -40 to 100 dB; got -45 dB at 4000 Hz"},
    };
    for (const auto& m : measured) {
        SCOPED_TRACE(m.name);
        try {
            // Reading and fitting are both inside the try block, so a measured response may be
            // refused at either step. The range depends on the output format: the two SPL formats
            // take levels from 0 to 140 dB, the two gain formats take gains from -40 to 100 dB.
            fit_client(client_from_json_text(client_text(plain, m.more), "x"));
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.where(), "/measured/average speech");
            EXPECT_NE(e.message().find(m.message), std::string::npos) << e.what();
        }
    }
}

// Legal but unusual input fits, and says what the library made of it: the
// warnings name the field and the frequencies, and the JSON lists them.
TEST_F(PartialInput, UnusualInputFitsWithAWarning) {
    // The closing brace is left off so that cases can append fields such as "ucl" to the
    // assessment. Each use has to add the brace itself, either in its own text or as a bare "}".
    const std::string to_4k = R"({"transducer": "insert-foamtip", "thresholds": [
        {"frequency": 250, "level": 30}, {"frequency": 1000, "level": 40},
        {"frequency": 4000, "level": 60}])";
    // Only the 1000 Hz point is unusual: a UCL of 35 dB against a threshold of 40 dB. At 250 and
    // 4000 Hz the UCL lies 70 and 50 dB above the threshold, so the warning should name 1000 Hz
    // alone.
    const std::string low_ucl = to_4k + R"(, "ucl": [{"frequency": 250, "level": 100},
        {"frequency": 1000, "level": 35}, {"frequency": 4000, "level": 110}]})";
    const struct {
        const char* name;
        std::string text;
        const char* warning;  // part of one warning
    } cases[] = {
        {"a threshold the library caps at 140 dB SPL",
         R"({"age_months": 3, "assessment": {"transducer": "soundfield-0", "thresholds": [
            {"frequency": 1000, "level": 60}, {"frequency": 6000, "level": 120},
            {"frequency": 8000, "level": 120}]}})",
         "thresholds: above 140 dB SPL in the ear canal at 6000, 8000 Hz; the library fits them "
         "as 140 dB SPL"},
        {"a UCL below the threshold at one frequency", client_text(low_ucl),
         "ucl: at or below the threshold at 1000 Hz"},
        {"a linear circuit where the dynamic range is under 10 dB",
         client_text(low_ucl, R"("hearing_aid": {"circuit": "linear"})"),
         "targets: none at 800, 1000, 1250 Hz for average speech (a linear circuit"},
        {"bone conduction beside a measured UCL",
         client_text(to_4k + R"(, "ucl": [{"frequency": 1000, "level": 100},
            {"frequency": 4000, "level": 110}], "bone_conduction": [{"frequency": 1000,
            "level": 20}]})"),
         "bone_conduction: plays no part"},
        // The ten standard audiograms of the Python example carry 375 Hz.
        {"a threshold between the library's frequencies", client_text(R"({"transducer":
            "insert-foamtip", "thresholds": [{"frequency": 375, "level": 30},
            {"frequency": 1000, "level": 40}, {"frequency": 4000, "level": 60}]})"),
         "thresholds: 375 Hz is not a frequency the library uses (200, 250, 315, ... 8000 Hz); "
         "no target and no report there"},
        {"a threshold below 200 Hz", client_text(R"({"transducer": "insert-foamtip",
            "thresholds": [{"frequency": 125, "level": 30}, {"frequency": 1000, "level": 40},
            {"frequency": 4000, "level": 60}]})"),
         "thresholds: 125 Hz is not a frequency the library uses (200, 250, 315, ... 8000 Hz); "
         "no target and no report there"},
        {"thresholds at hundreds of frequencies the library does not use",
         [] {
             // The two ordinary points give the library something to fit. The 300 that follow are
             // frequencies it does not use.
             std::string levels =
                 R"({"frequency": 1000, "level": 40}, {"frequency": 4000, "level": 60})";
             // Frequencies 8001 to 8300 make 300 points. The warning lists the first ten and
             // counts the rest, hence "290 more"; changing either bound changes that number in the
             // expected text.
             for (int f = 8001; f <= 8300; ++f)
                 levels += R"(, {"frequency": )" + std::to_string(f) + R"(, "level": 60})";
             return client_text(R"({"transducer": "insert-foamtip", "thresholds": [)" + levels +
                                "]}");
         }(),
         "thresholds: 8001, 8002, 8003, 8004, 8005, 8006, 8007, 8008, 8009, 8010 Hz and 290 more "
         "are not frequencies the library uses"},
        {"a UCL between the library's frequencies",
         client_text(to_4k + R"(, "ucl": [{"frequency": 1000, "level": 100},
            {"frequency": 3500, "level": 70}, {"frequency": 4000, "level": 110}]})"),
         "ucl: 3500 Hz is not a frequency the library uses (200, 250, 315, ... 8000 Hz); it "
         "plays no part in the fitting"},
        {"an earmold RECD for foam-tip thresholds",
         client_text(to_4k + "}", R"("transforms": [{"type": "recd", "procedure": "ha1-earmold",
            "values": [{"frequency": 500, "level": 5}, {"frequency": 2000, "level": 9}]}])"),
         "transforms: the measured RECD is for an earmold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fit fit = fit_client(client_from_json_text(c.text, "x"));
        // A warning must not cost the client its fitting: some targets have to exist even in the
        // cases where several frequencies have none.
        EXPECT_EQ(no_targets_reason(fit), "");
        std::string all;
        // The warnings are joined so that one search covers them all and a failure prints the full
        // list. The line break between them keeps a match from running across two warnings.
        for (const std::string& w : fit.warnings) all += w + "\n";
        EXPECT_NE(all.find(c.warning), std::string::npos) << all;
        const auto json = fit_to_json(fit);
        // Fatal, because the next line indexes the key and needs it to exist.
        ASSERT_TRUE(json.contains("warnings"));
        EXPECT_EQ(json["warnings"].size(), fit.warnings.size());
        // A batch reads the main reports and a population only the chosen
        // ones: the warnings are the same.
        for (const ReportSelection& chosen :
             {ReportSelection(Reports::MAIN), ReportSelection(std::vector<std::string>{"bolt"})}) {
            // The client is read and fitted again with fewer reports chosen, and the joined text
            // must be identical, order included. A warning worked out only while some report is
            // being built would be missing here.
            std::string some;
            for (const std::string& w :
                 fit_client(client_from_json_text(c.text, "x"), chosen).warnings)
                some += w + "\n";
            EXPECT_EQ(some, all);
        }
    }
    // A compression threshold the output limit leaves no room above: the
    // compression circuit gets the linear circuit's targets where it is warned
    // of, and its own elsewhere.
    const std::string high_ct =
        client_text(to_4k + "}", R"("overrides": {"compression_threshold": 110})");
    const Fit compressing = fit_client(client_from_json_text(high_ct, "x"));
    // Same audiogram and same override as above, with only the circuit changed, so a difference
    // between the two sets of targets can come only from the compression rule.
    const Fit linear = fit_client(client_from_json_text(
        client_text(to_4k + "}", R"("overrides": {"compression_threshold": 110},
            "hearing_aid": {"circuit": "linear"})"),
        "x"));
    // Exactly one warning, and fatal, since the checks below index it.
    ASSERT_EQ(compressing.warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The trailing "250, " also requires 250 Hz to come first and at least one more frequency to
    // follow.
    EXPECT_EQ(compressing.warnings[0].rfind(
                  "overrides: compression_threshold leaves no room to compress below the output "
                  "limit at 250, ",
                  0),
              0u)
        << compressing.warnings[0];
    EXPECT_NE(compressing.warnings[0].find(
                  " Hz for soft speech, average speech, loud speech; the library applies the "
                  "linear rule there"),
              std::string::npos);
    // No signal is given, so the fit holds the defaults in the order of the warning: soft,
    // average, loud speech. Index 1 is average speech. The reference stays valid because
    // `compressing` lives to the end of the test.
    const SignalFit& average = compressing.signals.at(1);
    ASSERT_FALSE(average.uncompressed.empty());
    // Returns the target of average speech at one frequency, or -1 if the list has no entry there.
    // It dereferences the quantity directly, so the fit passed in must have targets for its second
    // signal.
    const auto target_at = [](const Fit& f, unsigned hz) {
        for (const auto& e : find_quantity(f.signals.at(1).quantities, "targets")->levels)
            if (e.frequency == hz) return e.level;
        return -1.0;
    };
    for (unsigned hz : {250u, 2000u}) {
        EXPECT_NE(std::find(average.uncompressed.begin(), average.uncompressed.end(), hz),
                  average.uncompressed.end());
        // Compared exactly, without a tolerance: where the linear rule takes over, both circuits
        // must arrive at the very same number.
        EXPECT_EQ(target_at(compressing, hz), target_at(linear, hz)) << hz;
    }
    EXPECT_EQ(std::find(average.uncompressed.begin(), average.uncompressed.end(), 1000u),
              average.uncompressed.end());
    // The counter-check to the loop above. If the circuit made no difference anywhere, the equal
    // targets at 250 and 2000 Hz would prove nothing; at 1000 Hz, which is not listed as
    // uncompressed, the two have to differ.
    EXPECT_NE(target_at(compressing, 1000), target_at(linear, 1000));
    // A plain client has none, and its JSON no "warnings" key.
    const Fit plain = fit_client(client_from_json_text(client_text(to_4k + "}"), "x"));
    EXPECT_TRUE(plain.warnings.empty());
    // The key is left out altogether instead of being written as an empty array, so a reader of
    // the JSON has to test for its presence.
    EXPECT_FALSE(fit_to_json(plain).contains("warnings"));
}

// A signal given by its bands has targets at its bands: a missing target is
// warned of only at a band, with the rule that left it out; a client
// without any target says which field to change, and how.
TEST_F(PartialInput, TargetsMissingAtABandSayWhy) {
    // `levels` holds bare list entries and `more` bare top-level members. The signal has no type
    // and no label, so the warnings refer to it by its bands, as in "speech bands 500/7000 Hz".
    const auto bands = [](const std::string& levels, const std::string& more = "") {
        return client_text(kInsertTo4k, R"("signal": [{"levels": [)" + levels + "]}]" +
                                            (more.empty() ? "" : ", " + more));
    };
    // In the last case the limit at 500 Hz is about 62 - 50 = 12 dB. The band at -10 dB lies under
    // it and loses its target, while the bands of 60 dB at 1000 and 2000 Hz keep theirs.
    const struct {
        const char* name;
        std::string text;
        const char* warning;  // the one "targets:" warning, or "" for none
    } cases[] = {
        {"one band", bands(R"({"frequency": 500, "level": 60})"), ""},
        {"three bands of a linear circuit with room to amplify",
         bands(R"({"frequency": 750, "level": 58}, {"frequency": 1500, "level": 52},
                  {"frequency": 3000, "level": 48})",
               R"("hearing_aid": {"circuit": "linear"})"),
         ""},
        {"a band off the library's frequencies",
         bands(R"({"frequency": 500, "level": 60}, {"frequency": 7000, "level": 50})"),
         "targets: none at 7000 Hz for speech bands 500/7000 Hz (not a frequency the library "
         "uses"},
        // Overall CT 80 and ET 70 put the expansion threshold near 62 dB at
        // 500 Hz: a band of -10 dB is more than 50 dB below it.
        {"a band far below the expansion threshold",
         bands(R"({"frequency": 500, "level": -10}, {"frequency": 1000, "level": 60},
                  {"frequency": 2000, "level": 60})",
               R"("overrides": {"compression_threshold": 80, "expansion_threshold": 70})"),
         "targets: none at 500 Hz for speech bands 500/1000/2000 Hz (the signal's band is more "
         "than 50 dB below the expansion threshold)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fit fit = fit_client(client_from_json_text(c.text, "x"));
        ASSERT_EQ(no_targets_reason(fit), "");
        std::vector<std::string> gaps;
        // Only warnings that begin with "targets:" are collected, so a case may raise warnings
        // about other fields without failing here.
        for (const std::string& w : fit.warnings)
            if (w.rfind("targets:", 0) == 0) gaps.push_back(w);
        if (*c.warning == '\0') {
            // The text after << is evaluated only when the check fails, that is, when the list has
            // an element, so front() is never called on an empty vector.
            EXPECT_TRUE(gaps.empty()) << gaps.front();
        } else {
            ASSERT_EQ(gaps.size(), 1u);
            // A prefix test, so the expected text may stop partway through the explanation; the
            // signal's name and the missing frequency still have to match.
            EXPECT_EQ(gaps[0].rfind(c.warning, 0), 0u) << gaps[0];
        }
    }
    // No target at all: refused, naming what to change.
    const Fit none = fit_client(client_from_json_text(
        client_text(kInsertTo4k, R"("overrides": {"expansion_threshold": 70})"), "x"));
    // The client is read and fitted without an exception, and only this reason tells that nothing
    // came of it. The override of 70 stands alone here; the case above pairs the same 70 with a
    // compression threshold of 80, where it is below 79 and targets exist.
    EXPECT_EQ(no_targets_reason(none),
              "no targets: the expansion threshold is not 1 dB below the compression threshold "
              "(an expansion_threshold override is below the compression threshold less 1 dB)");
    try {
        // A pure tone given only at 750 and 3000 Hz is refused as it is read, although bands at
        // 750, 1500 and 3000 Hz were accepted above for a signal without a type. The message has
        // to name the frequencies that do not suffice.
        client_from_json_text(client_text(kInsertTo4k, R"("signal": [{"type": "pure-tone",
            "levels": [{"frequency": 750, "level": 60}, {"frequency": 3000, "level": 60}]}])"),
                              "x");
        ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(e.where(), "/signal/0");
        EXPECT_NE(e.message().find("a band other than 750, 1500 and 3000 Hz"), std::string::npos);
    }
}

// Input that reads two ways, or that costs more than a row, is refused
// naming where it is: bytes after a NUL, numbers no one types, ids that
// break a line or run as a spreadsheet formula, fields and lines beyond a
// row's size.
TEST_F(PartialInput, AmbiguousOrOversizedInputIsRefused) {
    const std::string base =
        R"({"age_months": 600, "assessment": {"transducer": "headphone", "thresholds": [
        {"frequency": 500, "level": 30}, {"frequency": 1000, "level": 40}]})";
    // The NUL bytes are added as std::string(1, '\0') because a plain literal would end at the NUL
    // and the byte would never reach the parser. The formula case uses the raw-string delimiter j
    // because its text contains a parenthesis followed by a quote, which would end an ordinary raw
    // string.
    const struct {
        const char* name;
        std::string json;
        const char* message;
    } documents[] = {
        {"bytes after a NUL", base + "}" + std::string(1, '\0') + "{}", "a NUL byte at line 2"},
        {"a NUL at the end", base + "}" + std::string(1, '\0'), "a NUL byte"},
        {"an id run as a formula", base + R"j(, "id": "=HYPERLINK(\"x\")"})j",
         "/id: an id may not begin with ="},
        {"an id with a line break", base + R"(, "id": "a\nb"})",
         "/id: an id may not hold control characters"},
        {"an empty id", base + R"(, "id": ""})", "/id: an empty id: name the client"},
        // Keys are shown with their control characters escaped, never raw.
        {"a key with an escape sequence", base + R"(, "x\u001b[2J": 1})",
         "/x\\x1B[2J: unknown field"},
        {"a measured signal name with an escape sequence",
         base + R"(, "measured": {"a\u001bb": [{"frequency": 500, "level": 60}]}})",
         "no signal named \"a\\x1Bb\""},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        try {
            client_from_json_text(d.json, "x");
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            // Compared with what() and not message(), because the expected texts include the
            // place, as in "/id: an empty id".
            EXPECT_NE(std::string(e.what()).find(d.message), std::string::npos) << e.what();
        }
    }
    // Parsed once and shared by the rows below, whose cells must follow this column order: id,
    // age, level at 500 Hz, level at 1000 Hz.
    const BatchHeader header = parse_batch_header("id,age_months,hl_500,hl_1000");
    const struct {
        const char* name;
        // Cells with a NUL are built with an explicit length, or the string would stop at the NUL.
        // The literal is split after \0 because "\00" would read as a single octal escape. The
        // level cell is thus three bytes, '3', NUL, '0', and must not pass as the number 3.
        std::vector<std::string> row;
        const char* message;
    } rows[] = {
        {"a hex level", {"a", "600", "0x1e", "40"}, "column hl_500: expected a level"},
        {"a hex float level", {"a", "600", "0x1p5", "40"}, "column hl_500: expected a level"},
        {"a NUL inside a level",
         {"a", "600",
          std::string("3\0"
                      "0",
                      3),
          "40"},
         "column hl_500: expected a level in dB from -200 to 200, got \"3\\x000\""},
        {"a NUL inside an age",
         {"a",
          std::string("60\0"
                      "0",
                      4),
          "30", "40"},
         "column age_months: expected an integer"},
        {"an id with a tab", {"a\tb", "600", "30", "40"}, "column id: an id may not hold"},
        {"an id beginning with +", {"+1", "600", "30", "40"}, "column id: an id may not begin"},
        {"an id beginning with @", {"@x", "600", "30", "40"}, "column id: an id may not begin"},
        {"an id beginning with -", {"-2", "600", "30", "40"}, "column id: an id may not begin"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        try {
            // The 2 is the row number used in error messages, as in "row 2, column id" further
            // down.
            client_from_row(header, r.row, 2);
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
    // A word cell is shown as the other cells are, invisible bytes escaped.
    const struct {
        const char* column;
        const char* message;
    } words[] = {
        {"binaural", "expected yes or no, got \"y\\x1B[2Jes\""},
        {"style", "unknown style \"y\\x1B[2Jes\""},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.column);
        try {
            // The word column is added as a fifth column, so the row needs a fifth cell. The other
            // four cells are valid, which leaves the escape byte in the last one as the only thing
            // to refuse.
            client_from_row(
                parse_batch_header(std::string("id,age_months,hl_500,hl_1000,") + w.column),
                {"a", "600", "30", "40", "y\x1b[2Jes"}, 2);
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            // The message must begin with this text and show the byte as \x1B. Printed raw, it
            // would act on the terminal that displays the error.
            EXPECT_EQ(e.message().rfind(w.message, 0), 0u) << e.message();
        }
    }
    // A spreadsheet's forms stay numbers: spaces around, a sign, an exponent.
    const Client c = client_from_row(header, {"a", "600", " +30.5 ", "4e1"}, 2);
    // The exact comparison is sound because 30.5 has an exact binary form. The cell " +30.5 "
    // tests the spaces and the sign, and "4e1" on the next line is 4 times 10, or 40.
    EXPECT_EQ(c.thresholds.at(0).level, 30.5);
    EXPECT_EQ(c.thresholds.at(1).level, 40.0);
    // A cell longer than a row holds, from wherever the row comes.
    try {
        // One byte over the limit. The row is passed in as ready-made cells and never goes through
        // split_csv_line, so client_from_row has to check the size itself.
        client_from_row(header, {std::string(kMaxBatchFieldBytes + 1, 'a'), "600", "30", "40"}, 2);
        ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(e.where(), "row 2, column id");
    }
    // A field or a line longer than a row holds is refused before it is kept.
    EXPECT_THROW(split_csv_line("a," + std::string(kMaxBatchFieldBytes + 1, 'x')), InputError);
    // A line of commas has only empty fields, so the limit on a field cannot be what refuses it:
    // this reaches the limit on the whole line.
    EXPECT_THROW(split_csv_line(std::string(kMaxBatchLineBytes + 1, ',')), InputError);
    // The first line is three times the limit, so the reader has to cut it and then find its way
    // to the start of the next one.
    std::istringstream endless(std::string(3 * kMaxBatchLineBytes, 'x') + "\nnext\n");
    std::string line;
    ASSERT_TRUE(read_batch_line(endless, line));
    // The kept part is one byte longer than a legal line. That is enough for split_csv_line to
    // refuse it as too long; cut to the limit exactly, it would pass as a complete line, with its
    // end silently lost.
    EXPECT_EQ(line.size(), kMaxBatchLineBytes + 1);
    ASSERT_TRUE(read_batch_line(endless, line));
    // The rest of the long line, 2 * kMaxBatchLineBytes - 1 bytes, has to be skipped up to its
    // line break. Otherwise it would come back here as a row of its own and shift every row after
    // it.
    EXPECT_EQ(line, "next");
    // The line break at the end of the input closes "next" and does not begin a further, empty
    // line.
    EXPECT_FALSE(read_batch_line(endless, line));
    // A quote opens a field or is doubled inside one; anywhere else it reads
    // two ways (a"b" is a"b" in a spreadsheet) and is refused, naming the field.
    const struct {
        const char* line;
        std::vector<std::string> fields;  // empty: refused at field 2
    } quotes[] = {
        {R"(a,"b, c",d)", {"a", "b, c", "d"}},
        {R"(a,"b""c",d)", {"a", "b\"c", "d"}},
        {R"(a, "b" ,d)", {"a", "b", "d"}},
        {R"(a,"",d)", {"a", "", "d"}},
        {R"(a,b"c",d)", {}},
        {R"(a,"b"c,d)", {}},
        {R"(a,"3"0,d)", {}},
        {R"(a,"b" "c",d)", {}},
    };
    for (const auto& q : quotes) {
        SCOPED_TRACE(q.line);
        // An empty list can stand for a refusal because each accepted line in the table has three
        // fields.
        if (!q.fields.empty()) {
            // Compares the fields after unquoting: a doubled quote becomes one, a comma inside
            // quotes does not split, spaces around a quoted field are dropped, and "" gives an
            // empty field that is still counted.
            EXPECT_EQ(split_csv_line(q.line), q.fields);
            continue;
        }
        try {
            split_csv_line(q.line);
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            // The count of fields starts at 1: in each refused line the first field is a plain "a"
            // and the stray quote is in the second.
            EXPECT_NE(e.message().find("a quote inside field 2"), std::string::npos) << e.what();
        }
    }
}
