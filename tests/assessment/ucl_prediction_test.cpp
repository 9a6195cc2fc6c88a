/*
 * Checks the UCL predicted from a record's thresholds, using a small set of reference tables that
 * the fixture loads before a test and unloads after it. A record's thresholds are first prepared
 * (re-gridded and capped at 140 dB); the air-bone gap is worked out from that prepared list and
 * the bone thresholds, and the prediction combines both with the coefficient tables. The expected
 * values come from a formula written out here, so that formula and the tables must be changed
 * together. Further cases cover failing allocations, unusable thresholds and absent tables.
 */
#include "assessment/ucl_prediction.h"

#include <gtest/gtest.h>
#include <tarvik/levels.h>

#include <algorithm>

#include "assessment/audiogram_record.h"
#include "assessment/ear_canal_audiogram.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"
#include "transforms/list_helpers.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

// Adult levels at the four frequencies the gap is averaged over. Adding one HL value to these
// gives air thresholds whose adult-equivalent level is that value at all four.
const Pairs k_adult = {{500, 10.0}, {1000, 5.0}, {2000, 8.0}, {4000, 12.0}};

// The default `except` of 0 matches no frequency, so nothing is left out unless the caller names
// one.
Pairs on_all_valid(double level, std::uint16_t except = 0) {
    Pairs out;
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i) {
        if (Tarvik::ALL_VALID_FREQUENCIES[i] != except) {
            out.emplace_back(Tarvik::ALL_VALID_FREQUENCIES[i], level);
        }
    }
    return out;
}

// UCL = t + 50 everywhere, plus 0.01 t^2 at 1000 Hz; no quadratic term at 8000 Hz.
std::vector<Table> ucl_tables() {
    Pairs coeff2 = on_all_valid(0.0, 8000);
    for (auto& p : coeff2) {
        if (p.first == 1000) p.second = 0.01;
    }
    // The adult table must stay first, because MissingTables removes it by position.
    return {{"Tarvik5_Matrix_HL_RESPL", k_adult},
            {"UL_Constant", on_all_valid(50.0)},
            {"UL_Coeff1", on_all_valid(1.0)},
            {"UL_Coeff2", coeff2}};
}

// Expected UCL at 1000 Hz, following ucl_tables(). For t = 45 and a 15 dB gap: 20.25 + 3.75 + 45 +
// 50 = 119 dB. The gap's share stops growing at 60 dB. Small or negative gaps must be passed as 0,
// since this function does not filter them.
double rule_at_1000(double t, double gap) {
    return 0.01 * t * t + std::min(15.0, 0.25 * gap) + t + 50.0;
}

// An "HL" record with thresholds in ear-canal SPL, so no transform is needed.
Typed_Record_Ptr spl_record(const Pairs& thresholds) {
    Typed_Record_Ptr record(hl_record_create());
    Unit_Level_List_Ptr list = make_unit_list(unit_tag_reSPL(), thresholds);
    hl_set_thresholds(record.get(), list.get());
    return record;
}

// The gap as the prediction reads it: from the record's prepared threshold.
double gap_of(const Typed_Record* record, const Unit_Level_List* bone) {
    Unit_Level_List_Ptr prepared(audiogram_threshold_for_prescription(record));
    // Starting at -1 exposes a call that reports success without writing the gap, as no case
    // expects a negative value.
    double gap = -1.0;
    EXPECT_EQ(air_bone_gap(prepared.get(), bone, &gap), STATUS_OK);
    return gap;
}

class UclPrediction : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(load_tables(ucl_tables())); }
    void TearDown() override { unload_store(); }
};

TEST_F(UclPrediction, AirBoneGapRaisesTheUcl) {
    struct Case {
        const char* what;
        double air_hl;  // adult-equivalent air threshold at the average frequencies
        Pairs bone;
        double gap;
    };
    // The gap is the mean of adult-equivalent air minus bone over the average frequencies present
    // in the bone list: 40 - 20 and 40 - 30 give 15 dB. A bone list with none of them, a negative
    // mean or a 9.9 dB difference gives 0.
    const Case cases[] = {
        {"15 dB adds 3.75", 40.0, {{500, 25.0}, {1000, 25.0}, {2000, 25.0}, {4000, 25.0}}, 15.0},
        {"9.9 dB adds nothing", 40.0, {{500, 30.1}, {1000, 30.1}, {2000, 30.1}, {4000, 30.1}}, 0.0},
        {"80 dB adds at most 15",
         100.0,
         {{500, 20.0}, {1000, 20.0}, {2000, 20.0}, {4000, 20.0}},
         80.0},
        {"no average frequency", 40.0, {{3000, 0.0}}, 0.0},
        {"negative gap", 40.0, {{500, 60.0}, {1000, 60.0}}, 0.0},
        {"mean over counted frequencies", 40.0, {{500, 20.0}, {1000, 30.0}}, 15.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pairs air;
        for (const auto& p : k_adult) air.emplace_back(p.first, p.second + c.air_hl);
        Typed_Record_Ptr record = spl_record(air);
        Unit_Level_List_Ptr bone = make_unit_list(unit_tag_HL(), c.bone);
        EXPECT_NEAR(gap_of(record.get(), bone.get()), c.gap, 1e-9);

        // The record has no measured UCL, so audiogram_ucl() predicts one, and the stored bone
        // thresholds supply the gap.
        ASSERT_EQ(hl_set_bone(record.get(), bone.get()), STATUS_OK);
        Unit_Level_List_Ptr ucl(audiogram_ucl(record.get()));
        ASSERT_TRUE(ucl);
        EXPECT_EQ(ucl->unit, unit_tag_reSPL());
        EXPECT_NEAR(level_at(ucl->list, 1000), rule_at_1000(5.0 + c.air_hl, c.gap), 1e-9);

        // The ear-canal audiogram predicts from the thresholds it prepared,
        // with the same gap; its UCL is capped at 140 dB.
        Ear_Canal_Audiogram ear;
        ear_canal_audiogram_make(record.get(), &ear);
        ASSERT_TRUE(ear.ucl && ear.prescription);
        // The direct prediction is not capped. In the 80 dB case t = 105, so it reaches 110.25 +
        // 15 + 105 + 50 = 280.25 dB, while the ear-canal audiogram holds 140.
        EXPECT_NEAR(level_at(ear.ucl->list, 1000),
                    std::min(140.0, rule_at_1000(5.0 + c.air_hl, c.gap)), 1e-9);
    }
}

// Each allocation failing in turn: the gap is STATUS_OUT_OF_MEMORY or the
// whole 15 dB, and the prediction none or raised by the whole 3.75 dB, never
// made as if there were no gap.
TEST_F(UclPrediction, ShortageGivesNoGapAndNoPrediction) {
    Pairs air;
    for (const auto& p : k_adult) air.emplace_back(p.first, p.second + 40.0);
    Typed_Record_Ptr record = spl_record(air);
    Unit_Level_List_Ptr bone =
        make_unit_list(unit_tag_HL(), {{500, 25.0}, {1000, 25.0}, {2000, 25.0}, {4000, 25.0}});
    Unit_Level_List_Ptr prepared(audiogram_threshold_for_prescription(record.get()));
    ASSERT_TRUE(prepared);
    double gap = 0.0;
    // A trial run counts the allocations, so the loop below can make each of them fail once, by
    // index from 0.
    const long gap_allocations =
        count_allocations([&] { air_bone_gap(prepared.get(), bone.get(), &gap); });
    ASSERT_GT(gap_allocations, 0);
    for (long k = 0; k < gap_allocations; ++k) {
        // Reset in each round, so that the 0.0 expected afterwards shows the failing call wrote
        // it.
        gap = -1.0;
        kelvra::mem_fail_once(k);
        const Status status = air_bone_gap(prepared.get(), bone.get(), &gap);
        kelvra::mem_fail_reset();
        EXPECT_EQ(status, STATUS_OUT_OF_MEMORY) << "allocation " << k + 1 << " failing";
        EXPECT_EQ(gap, 0.0);
    }
    const long total = count_allocations(
        [&] { Unit_Level_List_Ptr ucl(predict_record_ucl(record.get(), bone.get())); });
    int none = 0;
    for (long k = 0; k < total; ++k) {
        kelvra::mem_fail_once(k);
        Unit_Level_List_Ptr ucl(predict_record_ucl(record.get(), bone.get()));
        // Disarmed at once, because a failure that was not used up would otherwise strike a later
        // allocation.
        kelvra::mem_fail_reset();
        if (!ucl) {
            ++none;
            continue;
        }
        // A prediction that survives must read 119 dB; 115.25 would mean the gap was lost on the
        // way.
        EXPECT_NEAR(level_at(ucl->list, 1000), rule_at_1000(45.0, 15.0), 1e-9)
            << "allocation " << k + 1 << " failing";
    }
    // A shortage inside the gap calculation has to cancel the prediction, so there are at least as
    // many empty results as the gap has allocations.
    EXPECT_GE(none, gap_allocations);
}

TEST_F(UclPrediction, PreparedThresholdIsCappedAndNotSmoothedInSpl) {
    Typed_Record_Ptr record = spl_record({{250, 10.0}, {500, 30.0}, {1000, 20.0}, {2000, 150.0}});
    Unit_Level_List_Ptr prepared(audiogram_threshold_for_prescription(record.get()));
    ASSERT_TRUE(prepared);
    EXPECT_EQ(level_list_count(prepared->list),
              static_cast<std::uint32_t>(Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES));
    // The 30 dB peak at 500 Hz stands between 10 and 20 dB and would be pulled down by smoothing,
    // which is applied to HL thresholds but not to these.
    EXPECT_DOUBLE_EQ(level_at(prepared->list, 500), 30.0);
    EXPECT_DOUBLE_EQ(level_at(prepared->list, 1000), 20.0);
    EXPECT_DOUBLE_EQ(level_at(prepared->list, 2000), 140.0);
    EXPECT_DOUBLE_EQ(level_at(prepared->list, 8000), 140.0);

    // The rule takes the capped level; 8000 Hz lacks a coefficient.
    Unit_Level_List_Ptr ucl(predict_record_ucl(record.get(), nullptr));
    ASSERT_TRUE(ucl);
    // 140 + 50 = 190 dB, as the quadratic term is zero at 2000 Hz. The uncapped threshold would
    // give 200.
    EXPECT_DOUBLE_EQ(level_at(ucl->list, 2000), 190.0);
    EXPECT_NEAR(level_at(ucl->list, 1000), rule_at_1000(20.0, 0.0), 1e-9);
    EXPECT_FALSE(level_list_has(ucl->list, 8000));
    EXPECT_EQ(level_list_count(ucl->list), level_list_count(prepared->list) - 1);
}

TEST_F(UclPrediction, NoPreparedThresholdNoUcl) {
    // One threshold only, and HL thresholds with no transform to convert them.
    Typed_Record_Ptr single = spl_record({{1000, 40.0}});
    Typed_Record_Ptr unconverted(hl_record_create());
    Unit_Level_List_Ptr hl = make_unit_list(unit_tag_HL(), {{500, 40.0}, {1000, 40.0}});
    hl_set_thresholds(unconverted.get(), hl.get());
    Unit_Level_List_Ptr bone = make_unit_list(unit_tag_HL(), {{500, 0.0}, {1000, 0.0}});
    // The cast gives the null the same type as the other entries, which the braced list needs. An
    // unusable record still gives a gap of 0 with STATUS_OK; it is the prediction that comes back
    // null.
    for (Typed_Record* record : {single.get(), unconverted.get(), (Typed_Record*)nullptr}) {
        EXPECT_EQ(audiogram_threshold_for_prescription(record), nullptr);
        EXPECT_EQ(gap_of(record, bone.get()), 0.0);
        EXPECT_EQ(predict_record_ucl(record, bone.get()), nullptr);
    }
    EXPECT_EQ(predict_ucl(nullptr, 0.0), nullptr);
}

TEST_F(UclPrediction, AbrRecordPredictsWithoutGap) {
    Typed_Record_Ptr abr(abr_record_create());
    Unit_Level_List_Ptr spl = make_unit_list(unit_tag_reSPL(), {{500, 60.0}, {1000, 60.0}});
    ASSERT_EQ(abr_set_thresholds(abr.get(), spl.get()), STATUS_OK);
    Unit_Level_List_Ptr ucl(audiogram_ucl(abr.get()));
    ASSERT_TRUE(ucl);
    // 36 + 60 + 50 = 146 dB, with no bone thresholds to raise it.
    EXPECT_NEAR(level_at(ucl->list, 1000), rule_at_1000(60.0, 0.0), 1e-9);
}

TEST_F(UclPrediction, MissingTables) {
    const Pairs air = {{500, 50.0}, {1000, 45.0}, {2000, 48.0}, {4000, 52.0}};
    Unit_Level_List_Ptr bone = make_unit_list(unit_tag_HL(), {{500, 0.0}, {1000, 0.0}});
    Unit_Level_List_Ptr thresholds = make_unit_list(unit_tag_reSPL(), air);
    const char* const required[] = {"UL_Constant", "UL_Coeff1", "UL_Coeff2"};
    // The three coefficient tables are each required: with one of them gone there is no prediction
    // at all, not one with that term left out.
    for (const char* missing : required) {
        SCOPED_TRACE(missing);
        std::vector<Table> tables = ucl_tables();
        tables.erase(std::remove_if(tables.begin(), tables.end(),
                                    [&](const Table& t) { return t.name == missing; }),
                     tables.end());
        ASSERT_TRUE(load_tables(tables));
        EXPECT_EQ(predict_ucl(thresholds.get(), 0.0), nullptr);
    }
    // Without the average-adult table there is no gap; the UCL is still predicted.
    std::vector<Table> tables = ucl_tables();
    tables.erase(tables.begin());
    ASSERT_TRUE(load_tables(tables));
    Typed_Record_Ptr record = spl_record(air);
    // With the adult table this air and bone would differ by 40 dB and add 10 dB to the UCL.
    // Without it the air thresholds cannot be put on the bone scale, so the gap is 0 and the UCL
    // is 115.25 dB.
    EXPECT_EQ(gap_of(record.get(), bone.get()), 0.0);
    Unit_Level_List_Ptr ucl(predict_record_ucl(record.get(), bone.get()));
    ASSERT_TRUE(ucl);
    EXPECT_NEAR(level_at(ucl->list, 1000), rule_at_1000(45.0, 0.0), 1e-9);
}

}  // namespace
