// Verification in the client layer: the SII of each speech signal as the
// library rates the prescription, deviations of a measured response from the
// targets with their summary, and the SII with the measured response.
#include "verification.h"

#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <cmath>

#include "client.h"
#include "fitting.h"
#include "input_error.h"
#include "splogram.h"

using namespace kelvra_client;

namespace {

// The fixture's client is fitted with fit_client, and the SII and deviation figures are checked
// against numbers reached another way: from the Tarvik classes called directly, or from offsets
// chosen in the test. SetUp has to name the data folder before any fit. A test then changes the
// client's signals or measured responses, fits again and looks the results up by name. Measured
// levels are mostly built from targets(), so the deviation to expect is known beforehand.
class Verification : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no fit is tried without
        // the data.
        ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(KELVRA_DATA_DIR));
        client.age_months = 600;
        client.transducer = 4;  // headphone
        client.thresholds = {{250, 30}, {500, 35}, {1000, 40}, {2000, 55}, {4000, 65}};
        client.binaural = true;
        client.format = 2;  // real-ear insertion gain
        // The tests rely on the order of these signals: index 0 is soft speech, 1 average speech
        // and 2 loud speech.
        client.signals = default_signals();
    }

    // The targets of the signal, fitted without measured responses.
    Levels targets(std::size_t signal) {
        // Works on a copy, so clearing the measured responses leaves the fixture's client as the
        // test set it.
        Client c = client;
        c.measured.clear();
        // The pointer from find_quantity leads into the temporary Fit, which lives until the end
        // of this statement; the levels are copied out before that. An index past the last signal
        // throws from at().
        return find_quantity(fit_client(c).signals.at(signal).quantities, "targets")->levels;
    }

    Client client;
};

// A missing value comes back as NaN, which is equal to nothing and near nothing, so the
// comparisons fail without a null check in each test.
double value(const SignalFit& s, const char* name) {
    const Value* v = find_value(s.values, name);
    return v != nullptr ? v->value : NAN;
}

TEST_F(Verification, EverySpeechSignalHasTheLibrarysRatingOfItsPrescription) {
    const Fit fit = fit_client(client);
    ASSERT_EQ(fit.signals.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Signal& s = client.signals[i];
        Tarvik::Kelvra k(600);
        // The 5 is the number of thresholds set in SetUp and has to change with them.
        Tarvik::DataContainer t(client.thresholds.data(), 5, Tarvik::DataContainer::HL), out;
        k.define_assessment(Tarvik::TRANSDUCER_HEADPHONE, &t);
        const Tarvik::Input_Signal speech(600, static_cast<Tarvik::Signal_Level>(s.effort),
                                          Tarvik::SPEECH);
        // Comes before prescription_speech_levels, which takes its figures from `k`. The format is
        // coupler SPL although the client asks for insertion gain, so the SII may not depend on
        // the format of the report; `out` itself is not looked at.
        k.report_Kelvra_targets(&out, &speech, Tarvik::FORMAT_COUPLER_SPL, Tarvik::STYLE_BTE,
                                Tarvik::PROGRAM_STANDARD, Tarvik::CLIENT_ADULT, Tarvik::BINAURAL,
                                Tarvik::CIRCUIT_COMPRESSION);
        Tarvik::Prescription_Speech_Levels p;
        ASSERT_TRUE(Tarvik::prescription_speech_levels(k, &p));
        EXPECT_EQ(value(fit.signals[i], "sii_unaided"), p.unaided) << s.label;
        EXPECT_EQ(value(fit.signals[i], "sii_aided"), p.aided) << s.label;
        EXPECT_EQ(find_value(fit.signals[i].values, "sii_aided")->unit, "SII");
        // Without a measured response its SII and deviation are left out altogether, not reported
        // as zero.
        EXPECT_EQ(find_value(fit.signals[i].values, "sii_measured"), nullptr);
        EXPECT_EQ(find_quantity(fit.signals[i].quantities, "deviation"), nullptr);
    }
    // A louder input is more audible unaided.
    EXPECT_LT(value(fit.signals[0], "sii_unaided"), value(fit.signals[1], "sii_unaided"));
    EXPECT_LT(value(fit.signals[1], "sii_unaided"), value(fit.signals[2], "sii_unaided"));
}

TEST_F(Verification, APureToneHasNoSii) {
    client.signals = {{Signal::PURE_TONE, 60, 60, "tone"}};
    const Fit fit = fit_client(client);
    // The whole list is empty, so no other value is reported for the tone either.
    EXPECT_TRUE(fit.signals.at(0).values.empty());
}

TEST_F(Verification, DeviationIsMeasuredMinusTargetWithItsSummary) {
    const Levels t = targets(1);
    // ADD_FAILURE is used because a fatal check cannot stand in a lambda that returns a value; the
    // 0.0 only lets the test go on after the failure is recorded.
    auto target = [&](unsigned short f) {
        for (const auto& e : t)
            if (e.frequency == f) return e.level;
        ADD_FAILURE() << "no target at " << f;
        return 0.0;
    };
    // Given out of order; 250 and 6000 Hz lie outside the summary's range.
    const std::pair<unsigned short, double> off[] = {{2000, -6.0}, {500, 1.0},  {250, 9.0},
                                                     {1000, -2.0}, {4000, 5.0}, {6000, -12.0}};
    Measured m{"average speech", {}};
    // Each measured level is the target plus a chosen offset, so subtracting the target has to
    // give the offset back.
    for (const auto& [f, d] : off) m.levels.push_back({f, target(f) + d});
    client.measured = {m};
    const Fit fit = fit_client(client);
    const SignalFit& s = fit.signals.at(1);
    const Quantity* dev = find_quantity(s.quantities, "deviation");
    const Quantity* measured = find_quantity(s.quantities, "measured");
    ASSERT_NE(dev, nullptr);
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(measured->unit, "dB");  // the unit of insertion-gain targets
    const std::pair<unsigned short, double> ascending[] = {
        {250, 9.0}, {500, 1.0}, {1000, -2.0}, {2000, -6.0}, {4000, 5.0}, {6000, -12.0}};
    // All six frequencies keep their deviation, including the two the summary leaves out.
    ASSERT_EQ(dev->levels.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(dev->levels[i].frequency, ascending[i].first);
        // The tolerance covers the rounding from adding the offset to the target and subtracting
        // the target again.
        EXPECT_NEAR(dev->levels[i].level, ascending[i].second, 1e-9);
        EXPECT_EQ(measured->levels[i].frequency, ascending[i].first);
    }
    // 500-4000 Hz: 1, -2, -6, 5.
    EXPECT_NEAR(value(s, "deviation_rms"), std::sqrt((1.0 + 4 + 36 + 25) / 4), 1e-9);
    const Value* largest = find_value(s.values, "deviation_largest");
    ASSERT_NE(largest, nullptr);
    // Largest by size, with its sign kept: -6 outweighs 5, while the -12 at 6000 Hz lies outside
    // the range.
    EXPECT_NEAR(largest->value, -6.0, 1e-9);
    EXPECT_EQ(largest->frequency, 2000);
    // 1, -2 and 5 count and -6 does not, so the limit of 5 dB itself is within.
    EXPECT_EQ(value(s, "deviation_within_5db"), 3.0);
    EXPECT_EQ(value(s, "deviation_bands"), 4.0);
    // The other signals were not measured.
    EXPECT_EQ(find_quantity(fit.signals[0].quantities, "deviation"), nullptr);
    EXPECT_EQ(find_value(fit.signals[2].values, "deviation_rms"), nullptr);
}

TEST_F(Verification, MeasuredSiiFollowsTheMeasuredGain) {
    const Levels t = targets(1);
    Tarvik::Kelvra k(600);
    Tarvik::DataContainer th(client.thresholds.data(), 5, Tarvik::DataContainer::HL), out;
    k.define_assessment(Tarvik::TRANSDUCER_HEADPHONE, &th);
    // Conversation is the direct counterpart of the client's average speech, the signal at index 1
    // whose targets were taken above.
    const Tarvik::Input_Signal speech(600, Tarvik::Conversation, Tarvik::SPEECH);
    k.report_Kelvra_targets(&out, &speech, Tarvik::FORMAT_REAL_EAR_INSERTION_GAIN,
                            Tarvik::STYLE_BTE, Tarvik::PROGRAM_STANDARD, Tarvik::CLIENT_ADULT,
                            Tarvik::BINAURAL, Tarvik::CIRCUIT_COMPRESSION);
    Tarvik::Prescription_Speech_Levels p;
    ASSERT_TRUE(Tarvik::prescription_speech_levels(k, &p));
    // No shift, less gain and more gain, so the index has to move both ways from the
    // prescription's own.
    for (double shift : {0.0, -10.0, 6.0}) {
        // The measured response meets the targets everywhere, shifted by `shift`:
        // the SII is that of speech raised by the gain plus the shift in every band.
        Measured m{"average speech", {}};
        for (const auto& e : t) m.levels.push_back({e.frequency, e.level + shift});
        client.measured = {m};
        double aided[Tarvik::SII_BAND_COUNT];
        // Worked out per band: speech at 50 with a gain of 12 and a shift of -10 reaches the ear
        // at 52.
        for (int i = 0; i < Tarvik::SII_BAND_COUNT; ++i)
            aided[i] = p.speech[i] + p.insertion_gain[i] + shift;
        const double expected = Tarvik::speech_intelligibility_index(aided, nullptr, p.threshold);
        // Copied by value, since the Fit it comes from ends with this statement.
        const SignalFit s = fit_client(client).signals.at(1);
        EXPECT_NEAR(value(s, "sii_measured"), expected, 1e-12) << shift;
        // A response that meets the targets exactly has to rate the same as the prescription,
        // which ties the measured SII to the aided one.
        if (shift == 0.0) {
            EXPECT_NEAR(value(s, "sii_measured"), value(s, "sii_aided"), 1e-12);
        }
    }
}

TEST_F(Verification, ErrorsNameTheMeasuredLevel) {
    const Levels t = targets(0);
    // The first level takes its frequency from the targets and is valid, so the error has to point
    // at index 1, the 3500 Hz entry.
    client.measured = {{"soft speech", {{t[0].frequency, 1.0}, {3500, 2.0}}}};
    try {
        fit_client(client);
        // FAIL ends the test with a return, not an exception, so the handler below does not run
        // for it.
        FAIL() << "accepted a measured level without a target";
    } catch (const InputError& e) {
        // where() is the path alone; the reason is looked for in what().
        EXPECT_EQ(e.where(), "/measured/soft speech/1/frequency");
        EXPECT_NE(std::string(e.what()).find("no target at 3500 Hz for soft speech"),
                  std::string::npos)
            << e.what();
    }
    client.measured = {{"quiet speech", {{500, 1.0}}}};
    try {
        fit_client(client);
        FAIL() << "accepted an unknown signal";
    } catch (const InputError& e) {
        // An unknown name is an error of the whole entry, so the path stops at the name and has no
        // index.
        EXPECT_EQ(e.where(), "/measured/quiet speech");
    }
}

TEST_F(Verification, TheSplogramFitCarriesTheDeviation) {
    const Levels t = targets(1);
    client.measured = {{"average speech", {{1000, 0.0}, {2000, 0.0}}}};
    const Fit fit = fit_client(client);
    // Takes the finished fit along with the client, so the measured response has to be in place
    // before fit_client runs.
    const Fit spl = real_ear_spl_fit(client, fit);
    EXPECT_EQ(spl.format, "real-ear-spl");
    const Quantity* a = find_quantity(fit.signals[1].quantities, "deviation");
    const Quantity* b = find_quantity(spl.signals[1].quantities, "deviation");
    // Both pointers are checked fatally before the sizes are read through them.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->levels.size(), b->levels.size());
    // A deviation is a difference of two levels in the same format, so changing the format must
    // leave it as it was. The comparison is exact and allows no rounding.
    for (std::size_t i = 0; i < a->levels.size(); ++i)
        EXPECT_EQ(a->levels[i].level, b->levels[i].level);
    const std::string svg = splogram_svg(spl);
    // The curve is found by its data attributes, so the label has to be "Measured, " followed by
    // the signal's name.
    EXPECT_NE(svg.find("data-quantity=\"measured\" data-label=\"Measured, average speech\""),
              std::string::npos);
}

}  // namespace
