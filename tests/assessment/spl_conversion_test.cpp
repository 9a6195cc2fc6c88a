// Conversions to ear-canal SPL that need no reference tables: thresholds
// entered in reSPL, and a measured REDD (which has no table reference).
#include <gtest/gtest.h>
#include <tarvik/levels.h>

#include "assessment/assessment_record.h"
#include "assessment/audiogram_record.h"
#include "assessment/ear_canal_audiogram.h"
#include "assessment/hl_to_spl.h"
#include "assessment/ucl_prediction.h"
#include "lists.h"
#include "support/alloc_failure.h"

namespace {

using namespace kelvra;
using assessment_test::as_map;
using assessment_test::levels;
using assessment_test::Points;
using assessment_test::unit_levels;
using Map = std::map<std::uint16_t, double>;

// A headphone assessment whose measured REDD is `redd` dB at every valid frequency.
Assessment_Record_Ptr headphone(Points thresholds, const Unit_Level_List* ucl = nullptr,
                                double redd = 0.0) {
    // The lists built here are released when the function returns, while the tests go on reading
    // the record, so the record must not depend on them after it is created and its transform is
    // attached.
    auto hl = unit_levels(unit_tag_HL(), thresholds);
    Assessment_Record_Ptr record(
        assessment_create(300, Transducer::HEADPHONE, hl.get(), ucl, nullptr));
    Level_List_Ptr flat(level_list_create());
    // The flat list has a value at the valid frequencies and nowhere else. A threshold at 1000 Hz
    // therefore becomes its level plus `redd`, while one at 1100 Hz finds no value to add.
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i) {
        level_list_set(flat.get(), Tarvik::ALL_VALID_FREQUENCIES[i], redd);
    }
    // The REDD is defined first and attached second, because the conversions from HL read the
    // attached transform and give nothing without one.
    assessment_define_transform(record.get(), flat.get(), Transform_Type::REDD, Procedure{0});
    assessment_attach_transform(record.get());
    return record;
}

// Thresholds entered in reSPL are already ear-canal levels, so no transform is defined or attached
// here. Tests that use this record convert it directly, and the 140 dB cap is the change they look
// for.
Assessment_Record_Ptr ear_canal(Points thresholds, const Unit_Level_List* ucl = nullptr) {
    auto spl = unit_levels(unit_tag_reSPL(), thresholds);
    return Assessment_Record_Ptr(
        assessment_create(300, Transducer::EAR_CANAL_SPL, spl.get(), ucl, nullptr));
}

// 150 dB at 1000 Hz comes back as 140, while 50 dB at 500 Hz is below the cap and stays. The cap
// works per frequency and does not shift the rest of the list.
TEST(SplConversion, EarCanalThresholdsPassUnchangedButCapped) {
    auto record = ear_canal({{500, 50.0}, {1000, 150.0}});
    assessment_attach_transform(record.get());
    Unit_Level_List_Ptr spl(audiogram_threshold_spl(record->audiogram));
    ASSERT_TRUE(spl);
    EXPECT_EQ(spl->unit, unit_tag_reSPL());
    EXPECT_EQ(as_map(spl.get()), (Map{{500, 50.0}, {1000, 140.0}}));
}

// With a flat 5 dB REDD, 40 dB HL becomes 45 and 50 becomes 55. The unit must change along with
// the levels, since later steps choose their conversion by it.
TEST(SplConversion, HearingLevelsGoThroughTheAttachedTransform) {
    auto record = headphone({{500, 40.0}, {1000, 50.0}}, nullptr, 5.0);
    Unit_Level_List_Ptr spl(audiogram_threshold_spl(record->audiogram));
    EXPECT_EQ(as_map(spl.get()), (Map{{500, 45.0}, {1000, 55.0}}));
    EXPECT_EQ(spl->unit, unit_tag_reSPL());
}

// Re-gridding needs two points to interpolate between, so a UCL at one frequency gives no full
// list. The raw conversion skips that step and still reports 95 + 5 = 100 dB.
TEST(SplConversion, OneFrequencyUclIsOnlyReportedRaw) {
    auto ucl = unit_levels(unit_tag_HL(), {{1000, 95.0}});
    auto record = headphone({{500, 40.0}, {1000, 50.0}}, ucl.get(), 5.0);
    EXPECT_EQ(Unit_Level_List_Ptr(audiogram_ucl_spl(record->audiogram)), nullptr);
    Unit_Level_List_Ptr raw(audiogram_ucl_spl_raw(record->audiogram));
    EXPECT_EQ(as_map(raw.get()), (Map{{1000, 100.0}}));
}

// Interpolation runs on a logarithmic frequency axis: 1000 Hz is one of the two octaves from 500
// to 2000 Hz, so it gets 100 + 50 / 2 = 125 dB. The value also fixes the order of steps, since
// capping 150 to 140 before interpolating would give 120.
TEST(SplConversion, MeasuredUclIsRegriddedAndCapped) {
    auto ucl = unit_levels(unit_tag_reSPL(), {{500, 100.0}, {2000, 150.0}});
    auto record = ear_canal({{500, 40.0}}, ucl.get());
    Unit_Level_List_Ptr all(audiogram_ucl_spl(record->audiogram));
    ASSERT_TRUE(all);
    EXPECT_EQ(level_list_count(all->list), 21u);
    double level = 0.0;
    ASSERT_EQ(level_list_get(all->list, 1000, &level), STATUS_OK);
    EXPECT_NEAR(level, 125.0, 1e-9);
    // Above the last measured point the level is held flat at 150 dB, and the cap then brings it
    // down to 140.
    ASSERT_EQ(level_list_get(all->list, 8000, &level), STATUS_OK);
    EXPECT_EQ(level, 140.0);
}

// A report reads the lists the audiogram keeps and converts a copy on the
// caller's list: the levels are those of the conversions above, no memory is
// taken, and the kept lists are left as they were.
TEST(SplConversion, ReportsConvertTheKeptListsWithoutMemory) {
    auto ucl_hl = unit_levels(unit_tag_HL(), {{1000, 95.0}});
    auto ucl_spl = unit_levels(unit_tag_reSPL(), {{500, 100.0}, {2000, 150.0}});
    auto hl = headphone({{500, 40.0}, {1000, 50.0}}, ucl_hl.get(), 5.0);
    auto ear = ear_canal({{500, 50.0}, {1000, 150.0}}, ucl_spl.get());
    assessment_attach_transform(ear.get());
    // One row per report: the audiogram to read, the list wanted, whether a list is expected at
    // all, and the levels it should hold.
    struct Case {
        const char* what;
        const Typed_Record* audiogram;
        Spl_Report which;
        bool reported;
        Map expected;  // (UCL on every valid frequency: two of them)
    };
    const Case cases[] = {
        {"ear-canal thresholds capped", ear->audiogram, Spl_Report::THRESHOLD, true,
         Map{{500, 50.0}, {1000, 140.0}}},
        {"hearing levels through the REDD", hl->audiogram, Spl_Report::THRESHOLD, true,
         Map{{500, 45.0}, {1000, 55.0}}},
        {"one-frequency UCL as it is", hl->audiogram, Spl_Report::UCL_RAW, true,
         Map{{1000, 100.0}}},
        {"one-frequency UCL not re-gridded", hl->audiogram, Spl_Report::UCL, false, Map{}},
        {"measured UCL re-gridded and capped", ear->audiogram, Spl_Report::UCL, true,
         Map{{1000, 125.0}, {8000, 140.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scratch list is created before allocations start to fail, so the report itself has
        // to manage with the caller's storage.
        Level_List_Ptr scratch(level_list_create());
        Unit_Level_List_Ptr made;
        const Level_List* levels = nullptr;
        {
            kelvra_test::FailAfter fail(0);
            levels = audiogram_spl_report(c.audiogram, c.which, scratch.get(), &made);
        }
        // `made` is where a newly built list would be handed over. It must stay empty here,
        // because these audiograms already keep the lists being reported.
        EXPECT_FALSE(made);
        if (!c.reported) {
            EXPECT_EQ(levels, nullptr);
            continue;
        }
        // The returned pointer is the caller's own list, so its levels last as long as `scratch`
        // does and there is nothing more to free.
        ASSERT_EQ(levels, scratch.get());
        const Map got = as_map(levels);
        if (c.which == Spl_Report::UCL) {
            EXPECT_EQ(level_list_count(levels), 21u);
            for (const auto& [f, level] : c.expected) EXPECT_NEAR(got.at(f), level, 1e-9) << f;
        } else {
            EXPECT_EQ(got, c.expected);
        }
    }
    // Had the report converted in place, these would read 45 and 55 dB in reSPL, and a second
    // report would add the REDD again. The kept UCL likewise still shows the uncapped 150 dB.
    Unit_Level_List_Ptr kept(audiogram_thresholds(hl->audiogram));
    EXPECT_EQ(kept->unit, unit_tag_HL());
    EXPECT_EQ(as_map(kept.get()), (Map{{500, 40.0}, {1000, 50.0}}));
    Unit_Level_List_Ptr kept_ucl(audiogram_ucl(ear->audiogram));
    EXPECT_EQ(as_map(kept_ucl.get()), (Map{{500, 100.0}, {2000, 150.0}}));
}

TEST(SplConversion, PureToneAverage) {
    double pta = 0.0;
    // One threshold: the average is that threshold in ear-canal SPL.
    auto single = headphone({{1000, 40.0}}, nullptr, 5.0);
    ASSERT_EQ(audiogram_pta_spl(single->audiogram, &pta), STATUS_OK);
    EXPECT_DOUBLE_EQ(pta, 45.0);
    // The cap applies before averaging.
    auto four = ear_canal({{500, 30.0}, {1000, 40.0}, {2000, 50.0}, {4000, 150.0}});
    ASSERT_EQ(audiogram_pta_spl(four->audiogram, &pta), STATUS_OK);
    EXPECT_DOUBLE_EQ(pta, 65.0);
    // No average frequency after the conversion drops 1100 Hz.
    auto off_grid = headphone({{1100, 40.0}});
    EXPECT_EQ(audiogram_pta_spl(off_grid->audiogram, &pta), STATUS_NOT_POSSIBLE);
}

// The audiogram converted once holds what each conversion gives on its own.
TEST(SplConversion, EarCanalAudiogramHoldsEveryConversion) {
    auto ucl = unit_levels(unit_tag_HL(), {{500, 95.0}, {1000, 100.0}});
    auto two = headphone({{500, 40.0}, {1000, 50.0}}, ucl.get(), 5.0);
    Ear_Canal_Audiogram ear;
    // The result is filled in place, and the same `ear` is passed again further down, so each call
    // has to replace what the previous one left.
    ear_canal_audiogram_make(two->audiogram, &ear);
    ASSERT_TRUE(ear.threshold && ear.regridded && ear.prescription && ear.ucl);
    EXPECT_EQ(as_map(ear.threshold.get()), (Map{{500, 45.0}, {1000, 55.0}}));
    EXPECT_EQ(ear.regridded->list->count, 21u);  // held flat at 55 above 1000 Hz
    EXPECT_TRUE(ear.has_pta);
    // 500 Hz gives 45 dB, and 1000, 2000 and 4000 Hz give 55 through the flat extension: (45 + 3 *
    // 55) / 4 = 52.5. The average is thus taken from the re-gridded list, not from the two entered
    // points, which would give 50.
    EXPECT_DOUBLE_EQ(ear.pta, 52.5);
    double level = 0.0;
    ASSERT_EQ(level_list_get(ear.ucl->list, 500, &level), STATUS_OK);
    EXPECT_DOUBLE_EQ(level, 100.0);
    EXPECT_EQ(ear.prescription->unit, unit_tag_reSPL());

    // One threshold: averaged as it is, but there is no re-gridded list.
    auto one = headphone({{1000, 40.0}}, nullptr, 5.0);
    ear_canal_audiogram_make(one->audiogram, &ear);
    EXPECT_EQ(as_map(ear.threshold.get()), (Map{{1000, 45.0}}));
    EXPECT_EQ(ear.regridded, nullptr);
    EXPECT_TRUE(ear.has_pta);
    EXPECT_DOUBLE_EQ(ear.pta, 45.0);

    // Nothing converts without a transform, and the earlier content is gone.
    auto hl = unit_levels(unit_tag_HL(), {{500, 40.0}, {1000, 50.0}});
    Assessment_Record_Ptr bare(
        assessment_create(0, Transducer::HEADPHONE, hl.get(), nullptr, nullptr));
    ear_canal_audiogram_make(bare->audiogram, &ear);
    EXPECT_EQ(ear.threshold, nullptr);
    EXPECT_EQ(ear.prescription, nullptr);
    EXPECT_FALSE(ear.has_pta);
}

// A record in HL with no attached transform yields null lists and STATUS_NOT_POSSIBLE, not
// unconverted HL levels passed off as SPL. A null audiogram is accepted and gives the same
// answers.
TEST(SplConversion, NothingConvertsWithoutAnAttachedTransform) {
    auto hl = unit_levels(unit_tag_HL(), {{500, 40.0}, {1000, 50.0}});
    Assessment_Record_Ptr record(
        assessment_create(0, Transducer::HEADPHONE, hl.get(), nullptr, nullptr));
    double pta = 0.0;
    EXPECT_EQ(Unit_Level_List_Ptr(audiogram_threshold_spl(record->audiogram)), nullptr);
    EXPECT_EQ(Unit_Level_List_Ptr(audiogram_ucl_spl_raw(record->audiogram)), nullptr);
    EXPECT_EQ(audiogram_pta_spl(record->audiogram, &pta), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(Unit_Level_List_Ptr(audiogram_threshold_spl(nullptr)), nullptr);
    EXPECT_EQ(audiogram_pta_spl(nullptr, &pta), STATUS_NOT_POSSIBLE);
}

// 20/40/60 dB HL at 500/1000/2000 Hz: re-gridding gives 31.70 dB at 750 Hz and
// 51.70 dB at 1500 Hz, smoothing turns 1000 Hz into 41.13 dB; a 0 dB REDD
// leaves the levels as they are in ear-canal SPL.
TEST(SplConversion, PrescriptionThresholdIsRegriddedSmoothedAndCapped) {
    auto record = headphone({{500, 20.0}, {1000, 40.0}, {2000, 60.0}});
    Unit_Level_List_Ptr prepared(audiogram_threshold_for_prescription(record->audiogram));
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->unit, unit_tag_reSPL());
    EXPECT_EQ(level_list_count(prepared->list), 21u);
    // 750 Hz lies log2(1.5) = 0.585 of the octave above 500 Hz, so it gets 20 + 0.585 * 20 = 31.70
    // dB. 1500 Hz sits at the same fraction above 1000 Hz.
    const double at750 = 31.699250014423125, at1500 = 51.699250014423125;
    const struct {
        std::uint16_t f;
        double level;
    } expected[] = {{750, (20.0 + at750 + 40.0) / 3},
                    {1000, (at750 + 40.0 + at1500) / 3},
                    {1500, (40.0 + at1500 + 60.0) / 3},
                    {250, 20.0}};
    for (const auto& e : expected) {
        double level = 0.0;
        ASSERT_EQ(level_list_get(prepared->list, e.f, &level), STATUS_OK);
        EXPECT_NEAR(level, e.level, 1e-9) << e.f;
    }
    double at1000 = 0.0;
    level_list_get(prepared->list, 1000, &at1000);
    EXPECT_NEAR(at1000, 41.13, 0.005);

    auto loud = ear_canal({{500, 150.0}, {1000, 100.0}});
    Unit_Level_List_Ptr capped(audiogram_threshold_for_prescription(loud->audiogram));
    ASSERT_TRUE(capped);
    double level = 0.0;
    level_list_get(capped->list, 500, &level);
    EXPECT_EQ(level, 140.0);
}

// A list already in HL counts as success and is left alone. A sound-field list is refused with its
// levels and unit intact, unlike a reSPL list whose adult table is missing, which is emptied.
TEST(SplConversion, SplToHlLeavesOtherUnitsAlone) {
    auto hl = unit_levels(unit_tag_HL(), {{1000, 40.0}});
    auto sf = unit_levels(unit_tag_SF(), {{1000, 40.0}});
    EXPECT_EQ(spl_to_hl(hl.get()), STATUS_OK);
    EXPECT_EQ(spl_to_hl(sf.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(as_map(hl.get()), (Map{{1000, 40.0}}));
    EXPECT_EQ(as_map(sf.get()), (Map{{1000, 40.0}}));
    EXPECT_EQ(sf->unit, unit_tag_SF());
    EXPECT_NE(spl_to_hl(nullptr), STATUS_OK);
}

// The record is built before the loop, so the failures fall in the conversions alone. `n` moves
// the point of failure one allocation later per round until all four results succeed; a result
// that does appear before then must be complete and correct.
TEST(SplConversion, AllocationFailureGivesNone) {
    auto ucl = unit_levels(unit_tag_HL(), {{500, 95.0}, {1000, 100.0}});
    auto record = headphone({{500, 40.0}, {1000, 50.0}}, ucl.get(), 5.0);
    bool done = false;
    for (long n = 0; !done && n < 200; ++n) {
        SCOPED_TRACE(n);
        kelvra_test::FailAfter fail(n);
        Unit_Level_List_Ptr t(audiogram_threshold_spl(record->audiogram));
        Unit_Level_List_Ptr u(audiogram_ucl_spl(record->audiogram));
        Unit_Level_List_Ptr r(audiogram_ucl_spl_raw(record->audiogram));
        double pta = 0.0;
        const bool pta_ok = audiogram_pta_spl(record->audiogram, &pta) == STATUS_OK;
        if (t) {
            EXPECT_EQ(as_map(t.get()), (Map{{500, 45.0}, {1000, 55.0}}));
        }
        if (r) {
            EXPECT_EQ(as_map(r.get()), (Map{{500, 100.0}, {1000, 105.0}}));
        }
        if (pta_ok) {  // 2000 and 4000 Hz held flat at 55
            EXPECT_DOUBLE_EQ(pta, 52.5);
        }
        done = t && u && r && pta_ok;
    }
    // The bound of 200 keeps the loop finite, and this check makes sure it ended through success
    // and not by running out of rounds.
    EXPECT_TRUE(done);
}

}  // namespace
