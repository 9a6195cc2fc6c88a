// The reports that read the fitting result, against each other, the
// assessment reports and the data tables.
#include <numeric>

#include "fitting/fitting.h"

using namespace kelvra_test;
using Tarvik::DataContainer;
using Tarvik::Kelvra;

namespace {

// Reads the test's own table list, not the library, which keeps the expected values independent of
// the code under test. The frequency must match exactly, with no interpolation. A missing entry
// marks the test failed and yields 0.0, so the caller still runs on.
double table_level(const char* name, unsigned short f) {
    for (const Table& t : small_tables()) {
        if (t.name != name) continue;
        for (const auto& e : t.elements) {
            if (e.first == f) return e.second;
        }
    }
    ADD_FAILURE() << name << " has no level at " << f;
    return 0.0;
}

// These are also the five frequencies of the fixture's audiogram. Reports on the 21-point grid are
// compared with tables only here, since table_level() cannot look between entries.
const unsigned short kTableFrequencies[] = {250, 500, 1000, 2000, 4000};

using Results = Fitting;

TEST_F(Results, WithoutResultEveryReportIsEmptyWithItsUnit) {
    // Only the age is set: no assessment and no targets call, hence no result to report from.
    Kelvra fresh(kAge);
    using Plain = void (Kelvra::*)(DataContainer*) const;
    const struct {
        Plain report;
        DataContainer::Units unit;
    } cases[] = {
        {&Kelvra::report_2cc_threshold, DataContainer::NONE},
        {&Kelvra::report_2cc_ucl, DataContainer::NONE},
        {&Kelvra::report_adult_equivalent_hl, DataContainer::HL},
        {&Kelvra::report_bolt, DataContainer::reSPL},
        {&Kelvra::report_compression_ratio, DataContainer::NONE},
        {&Kelvra::report_compression_threshold_output, DataContainer::reSPL},
        {&Kelvra::report_expansion_threshold_output, DataContainer::reSPL},
        {&Kelvra::report_raw_compression_ratio, DataContainer::NONE},
        {&Kelvra::report_recd, DataContainer::reSPL},
    };
    for (const auto& c : cases) {
        // Starts with a unit that none of the cases expects and with one point inside, so an empty
        // container with the right unit can only be the work of the report. The null call after it
        // must simply return.
        DataContainer out(DataContainer::eHL);
        out.insert(1000, 1.0);
        (fresh.*c.report)(&out);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(out.get_unit(), c.unit);
        (fresh.*c.report)(nullptr);
    }
    DataContainer per_channel(DataContainer::eHL);
    fresh.report_input_bolt(&per_channel, true);
    EXPECT_EQ(per_channel.get_unit(), DataContainer::reSPL);

    // The last two hearing-aid containers are not touched without a signal copy.
    DataContainer c[9];
    // All nine containers get the same wrong unit and a stray point, which shows for each of them
    // whether the call touched it.
    for (DataContainer& each : c) {
        each.set_unit(DataContainer::eHL);
        each.insert(1000, 1.0);
    }
    fresh.report_hearing_aid_data(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8]);
    const DataContainer::Units units[] = {
        DataContainer::reSPL, DataContainer::NONE,  DataContainer::NONE, DataContainer::NONE,
        DataContainer::reSPL, DataContainer::reSPL, DataContainer::reSPL};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(c[i].empty()) << i;
        EXPECT_EQ(c[i].get_unit(), units[i]) << i;
    }
    // The stray point and the eHL unit are still there, whereas the first seven containers were
    // emptied and given their units.
    EXPECT_EQ(c[7].size(), 1);
    EXPECT_EQ(c[8].get_unit(), DataContainer::eHL);
}

// The output limit less 3 dB for binaural, and less 5 dB at 200 Hz and 3 dB
// at 250 Hz for adults; the threshold outputs carry the same corrections.
TEST_F(Results, BoltCorrections) {
    // A child fitted monaurally gets neither the binaural nor the adult correction, so this report
    // is the uncorrected limit that the adult fittings are measured against.
    Options child;
    child.client = Tarvik::CLIENT_CHILD;
    child.binaural = Tarvik::MONAURAL;
    targets(child);
    const Levels plain = report(&Kelvra::report_bolt);
    ASSERT_EQ(plain.size(), 21u);

    // The corrections add up: binaural takes 3 dB everywhere, so an adult loses 3 + 5 = 8 dB at
    // 200 Hz and 3 + 3 = 6 dB at 250 Hz. With one ear only the adult's 5 and 3 dB remain.
    const struct {
        Tarvik::Binaural_Type binaural;
        double at200, at250, elsewhere;
    } cases[] = {{Tarvik::BINAURAL, 8.0, 6.0, 3.0}, {Tarvik::MONAURAL, 5.0, 3.0, 0.0}};
    for (const auto& c : cases) {
        Options adult;
        adult.binaural = c.binaural;
        // The targets call has to come first, because the reports below read the result it leaves
        // in the fixture's object.
        const Levels t = targets(adult);
        const Levels bolt = report(&Kelvra::report_bolt);
        for (const auto& [f, level] : plain) {
            const double lower = f == 200 ? c.at200 : f == 250 ? c.at250 : c.elsewhere;
            EXPECT_NEAR(bolt.at(f), level - lower, 1e-9) << f;
        }
        // Targets never exceed the uncorrected limit; the compression
        // threshold output is capped before its corrections.
        for (const auto& [f, level] : t) EXPECT_LE(level, plain.at(f) + 1e-9) << f;
        // The cap is applied before the corrections and both outputs then lose the same amount,
        // for instance 8 dB at 200 Hz for a binaural adult. The comparison with the corrected
        // limit therefore still holds.
        const Levels ct_out = report(&Kelvra::report_compression_threshold_output);
        ASSERT_FALSE(ct_out.empty());
        for (const auto& [f, level] : ct_out) EXPECT_LE(level, bolt.at(f) + 1e-9) << f;
        EXPECT_FALSE(report(&Kelvra::report_expansion_threshold_output).empty());
    }
}

TEST_F(Results, PerChannelReports) {
    // No channels are passed here, so there is nothing to average over, and a per-channel request
    // gives an empty report instead of falling back to the plain one.
    targets();
    EXPECT_TRUE(report(&Kelvra::report_compression_threshold, true).empty());
    EXPECT_TRUE(report(&Kelvra::report_expansion_threshold, true).empty());
    EXPECT_TRUE(report(&Kelvra::report_input_bolt, true).empty());

    const Tarvik::Channel_Array two(2);  // cut-offs 1265 and 8000 Hz
    Options o;
    // Options holds only a pointer, so the channel array has to outlive the targets call.
    o.channels = &two;
    targets(o);
    using Report = void (Kelvra::*)(DataContainer*, bool) const;
    for (Report r : {&Kelvra::report_compression_threshold, &Kelvra::report_expansion_threshold,
                     &Kelvra::report_input_bolt}) {
        // Both forms are read from the same result: `each` has a level per frequency, `averaged`
        // repeats one level for all frequencies of a channel. That is why their sizes must agree.
        const Levels each = report(r, false);
        const Levels averaged = report(r, true);
        ASSERT_FALSE(averaged.empty());
        ASSERT_EQ(averaged.size(), each.size());
        for (int channel = 0; channel < 2; ++channel) {
            double sum = 0.0;
            int count = 0;
            for (const auto& [f, level] : each) {
                // Skips frequencies outside the channel being summed. For channel 0, 1000 Hz gives
                // true != true and is kept, while 2000 Hz gives false != true and is skipped; for
                // channel 1 it is the other way round.
                if ((f <= 1265) != (channel == 0)) continue;
                sum += level;
                ++count;
            }
            for (const auto& [f, level] : averaged) {
                if ((f <= 1265) != (channel == 0)) continue;
                // The expected value is the plain arithmetic mean of the dB levels, with no
                // conversion to power and no weighting by bandwidth.
                EXPECT_NEAR(level, sum / count, 1e-9) << f;
            }
        }
    }
    // The raw ratio is averaged by channel; the effective ratio is not.
    const Levels raw = report(&Kelvra::report_raw_compression_ratio);
    // Both frequencies are at or below the 1265 Hz cut-off, so they share the first channel's
    // mean.
    EXPECT_DOUBLE_EQ(raw.at(250), raw.at(1000));
    for (const auto& [f, ratio] : raw) {
        EXPECT_GE(ratio, 1.0);
        EXPECT_LE(ratio, 5.0);
    }
}

TEST_F(Results, CompressionRatioIsOneForALinearCircuit) {
    Options linear;
    linear.circuit = Tarvik::CIRCUIT_LINEAR;
    targets(linear);
    const Levels ratio = report(&Kelvra::report_compression_ratio);
    // Matching the raw report's size shows that the linear circuit keeps the frequencies and
    // changes only the ratio.
    EXPECT_EQ(ratio.size(), report(&Kelvra::report_raw_compression_ratio).size());
    for (const auto& [f, r] : ratio) EXPECT_EQ(r, 1.0) << f;

    // Fits again with the default compression circuit; the reports that follow read this new
    // result.
    targets();
    const Levels effective = report(&Kelvra::report_compression_ratio);
    ASSERT_FALSE(effective.empty());
    for (const auto& [f, r] : effective) EXPECT_TRUE(std::isfinite(r) && r > 0.0) << f;
}

// Coupler threshold and UCL are the ear-canal levels less the style's
// coupler RECD; the adult-equivalent HL is the threshold less the 0 dB HL
// table.
TEST_F(Results, CouplerAndHearingLevelConversions) {
    targets();
    DataContainer threshold, ucl;
    kelvra.report_assessment_data(&threshold, &ucl);
    const Levels spl = levels_of(threshold);
    const Levels recd = report(&Kelvra::report_recd);
    const Levels cc = report(&Kelvra::report_2cc_threshold);
    const Levels cc_ucl = report(&Kelvra::report_2cc_ucl);
    const Levels ucl_all = report(&Kelvra::report_ucl);
    const Levels hl = report(&Kelvra::report_adult_equivalent_hl);
    // The audiogram has five points and the coupler reports have 21, so the levels were put on a
    // finer grid. The checks below use the measured frequencies, where `spl` has entries.
    ASSERT_EQ(cc.size(), 21u);
    ASSERT_EQ(cc_ucl.size(), 21u);
    for (unsigned short f : kTableFrequencies) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(cc.at(f), spl.at(f) - recd.at(f), 1e-9);
        EXPECT_NEAR(cc_ucl.at(f), ucl_all.at(f) - recd.at(f), 1e-9);
        EXPECT_NEAR(hl.at(f), spl.at(f) - table_level("Tarvik5_Matrix_HL_RESPL", f), 1e-9);
    }
    DataContainer unit;
    kelvra.report_adult_equivalent_hl(&unit);
    EXPECT_EQ(unit.get_unit(), DataContainer::HL);

    // The RECD report of an HA1 style differs from the HA2 one by the coupler table.
    Options body;
    // `recd` was read from the earlier behind-the-ear fitting and is a copy, so it is still there
    // for comparison after this targets call replaces the result.
    body.style = Tarvik::STYLE_BODY;
    targets(body);
    const Levels ha1 = report(&Kelvra::report_recd);
    for (unsigned short f : kTableFrequencies) {
        EXPECT_NEAR(recd.at(f) - ha1.at(f), table_level("HA1_to_HA2", f), 1e-9) << f;
    }

    // Thresholds at one frequency leave one point: nothing to re-grid.
    const Tarvik::element one[] = {{1000, 45}};
    // Replacing the assessment is not enough: the coupler report reads the fitting result, so
    // targets() has to run again before it can reflect the single threshold.
    DataContainer single(one, 1, DataContainer::HL);
    kelvra.define_assessment(Tarvik::TRANSDUCER_INSERT_FOAMTIP, &single);
    targets();
    EXPECT_TRUE(report(&Kelvra::report_2cc_threshold).empty());
}

TEST_F(Results, HearingAidDataMatchesTheSingleReports) {
    targets();
    DataContainer first, second;
    kelvra.report_tereo(&first, &second);
    ASSERT_FALSE(first.empty());
    // The second container is the first less the adult open-ear table, so the two must differ by
    // exactly that table at each frequency reported.
    for (const auto& [f, level] : levels_of(second)) {
        EXPECT_NEAR(level, first.level(f) - table_level("_1_3_Band_SFt0_Adult", f), 1e-9) << f;
    }

    DataContainer c[9];
    kelvra.report_hearing_aid_data(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8]);
    DataContainer real_ear, sound_field;
    kelvra.report_input_signal(&real_ear, &sound_field);
    // Listed in the order of the call's parameters. Note that the second container of report_tereo
    // comes before the first here.
    const Levels expected[9] = {report(&Kelvra::report_recd),
                                levels_of(second),
                                levels_of(first),
                                report(&Kelvra::report_compression_ratio),
                                report(&Kelvra::report_compression_threshold),
                                report(&Kelvra::report_expansion_threshold),
                                report(&Kelvra::report_bolt),
                                levels_of(real_ear),
                                levels_of(sound_field)};
    for (int i = 0; i < 9; ++i) {
        // Two empty maps would compare equal, so each expected report must hold something before
        // the match below means anything.
        EXPECT_FALSE(expected[i].empty()) << i;
        EXPECT_EQ(levels_of(c[i]), expected[i]) << i;
    }
    EXPECT_EQ(c[7].get_unit(), DataContainer::reSPL);
    EXPECT_EQ(c[8].get_unit(), DataContainer::SF);

    // Positions are filled in the order 1, 3, 2, 4...: the second wins over the third.
    DataContainer shared;
    // Seven outputs are null and are passed over; the same container stands in positions two and
    // three, so what is left in it shows which was written last.
    kelvra.report_hearing_aid_data(nullptr, &shared, &shared, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    EXPECT_EQ(levels_of(shared), levels_of(second));
}

}  // namespace
