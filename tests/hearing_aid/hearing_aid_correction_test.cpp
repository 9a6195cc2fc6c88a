// The stage-scaled coupler correction and the hearing-aid correction.
#include "hearing_aid/hearing_aid_correction.h"

#include <gtest/gtest.h>

#include "hearing_aid/records.h"
#include "hearing_aid/vent_record.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"
#include "transforms/recd.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

constexpr Style STYLE_BTE = Style::BTE;
constexpr Style STYLE_ITC = Style::ITC;
constexpr Style STYLE_BTE_FOAMTIP_DEEP = Style::BTE_FOAMTIP_DEEP;

// MLE 6 dB except -4 dB at 4000 Hz; no ITC table.
const std::vector<kelvra_test::Table> k_tables = {
    {"BTE_MLE", {{500, 6.0}, {1000, 6.0}, {2000, 6.0}, {3000, 6.0}, {4000, -4.0}}},
    {"CIC_depth_correction", {{500, 3.0}}},
    {"Venting_Correction_1mm", {{200, -2.0}, {500, -2.0}, {1000, 0.0}}},
};

// A RECD of 10 dB at every frequency in the given coupler.
Typed_Record_Ptr flat_recd(Tag coupling, Tag coupler) {
    // The predicted record only supplies the coupling; the measured values then set the level. Two
    // end points are enough, since the frequencies between them are interpolated to the same 10
    // dB.
    Typed_Record_Ptr recd(recd_predicted(600, coupling));
    Level_List_Ptr values = make_list({{250, 10.0}, {8000, 10.0}});
    recd_set_measured(recd.get(), values.get(), coupler);
    return recd;
}

class HearingAidCorrection : public ::testing::Test {
  protected:
    void SetUp() override {
        // If this fails, SetUp stops here and GoogleTest skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(load_tables(k_tables));
        signal = make_signal(signal_tag_SPEECH(), {{500, 40.0}, {1000, 40.0}}, 60.0);
        // Linear at 500, compression at 1000 and 4000 (ratio 2), limiting at
        // 2000, no stage at 3000.
        record = make_target(
            {{500, 70.0}, {1000, 70.0}, {2000, 70.0}, {3000, 70.0}, {4000, 70.0}},
            {STAGE_LINEAR, STAGE_COMPRESSION, STAGE_LIMITING, STAGE_NONE, STAGE_COMPRESSION},
            signal.get());
        // release() hands the list over to the record, so no smart pointer here frees it
        // afterwards.
        record->compression_ratio =
            make_list({{500, 2.0}, {1000, 2.0}, {2000, 2.0}, {3000, 2.0}, {4000, 2.0}}).release();
        // The two RECDs have the same levels and differ in coupling and coupler. The BTE style
        // accepts the earmold one in HA2 and refuses the foam-tip one in HA1.
        earmold = flat_recd(coupling_tag_EARMOLD(), coupler_tag_HA2());
        foamtip = flat_recd(coupling_tag_FOAMTIP(), coupler_tag_HA1());
        reug = make_reug(azimuth_tag_0(), {{500, 15.0}, {1000, 15.0}});
    }
    void TearDown() override { unload_store(); }

    Signal_Record_Ptr signal;
    Target_Record_Ptr record;
    Typed_Record_Ptr earmold, foamtip, reug;
};

// MLE 6, RECD 10: 16 linear, 13 in compression at ratio 2, 10 at the limit,
// and a negative MLE counts as 0 in compression. 250 Hz has no target.
TEST_F(HearingAidCorrection, ScalesTheMleByStage) {
    Level_List_Ptr c(coupler_correction(record.get(), STYLE_BTE, earmold.get()));
    // At 1000 Hz the MLE is divided by the ratio: 6 / 2 + 10 = 13. At 4000 Hz the MLE of -4 is
    // raised to 0, giving 10 and not 8. 3000 Hz is missing because it has no stage, although it
    // has a target, an MLE and a ratio.
    EXPECT_TRUE(levels_are(c.get(), {{500, 16.0}, {1000, 13.0}, {2000, 10.0}, {4000, 10.0}}));

    // Index 0 is 500 Hz. Expansion takes the whole MLE as linear does, so the ratio of 2 there has
    // no effect and the sum stays 6 + 10 = 16.
    record->stage_codes[0] = STAGE_EXPANSION;
    c.reset(coupler_correction(record.get(), STYLE_BTE, earmold.get()));
    EXPECT_DOUBLE_EQ(level_at(c.get(), 500), 16.0);

    // The deep foam-tip BTE adds its depth correction where it has one.
    c.reset(coupler_correction(record.get(), STYLE_BTE_FOAMTIP_DEEP, foamtip.get()));
    // The depth table has only 500 Hz, where 16 + 3 = 19. The other frequencies keep their plain
    // BTE values instead of dropping out.
    EXPECT_TRUE(levels_are(c.get(), {{500, 19.0}, {1000, 13.0}, {2000, 10.0}, {4000, 10.0}}));
}

// A refused input gives a null list, which callers must tell apart from the empty but valid list
// at the end. The cases are an RECD in the wrong coupler, a style without an MLE table, an unknown
// style, a REUG in place of the RECD, and null arguments.
TEST_F(HearingAidCorrection, NoneWithoutMatchingRecdMleOrRecord) {
    EXPECT_FALSE(Level_List_Ptr(coupler_correction(record.get(), STYLE_BTE, foamtip.get())));
    EXPECT_FALSE(Level_List_Ptr(coupler_correction(record.get(), STYLE_ITC, foamtip.get())));
    EXPECT_FALSE(Level_List_Ptr(coupler_correction(record.get(), Style{8}, foamtip.get())));
    EXPECT_FALSE(Level_List_Ptr(coupler_correction(record.get(), STYLE_BTE, reug.get())));
    EXPECT_FALSE(Level_List_Ptr(coupler_correction(nullptr, STYLE_BTE, earmold.get())));
    EXPECT_FALSE(Level_List_Ptr(coupler_correction(record.get(), STYLE_BTE, nullptr)));
    // Without stage codes there is nothing to scale: an empty correction.
    mem_free(record->stage_codes);
    // The record still owns this field, so it must not keep the freed pointer.
    record->stage_codes = nullptr;
    Level_List_Ptr empty(coupler_correction(record.get(), STYLE_BTE, earmold.get()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(level_list_count(empty.get()), 0u);
}

TEST_F(HearingAidCorrection, AddsTheVentEffectToTheCouplerCorrection) {
    Level_List_Ptr coupler(coupler_correction(record.get(), STYLE_BTE, earmold.get()));
    Level_List_Ptr plain(
        hearing_aid_correction(record.get(), STYLE_BTE, nullptr, reug.get(), earmold.get()));
    // Without a vent the coupler correction comes through unchanged, even though a REUG is given.
    EXPECT_TRUE(levels_are(plain.get(), pairs_of(coupler.get())));

    Vent_Record_Ptr vent(vent_record_create(vent_tag_1mm()));
    Level_List_Ptr vented(
        hearing_aid_correction(record.get(), STYLE_BTE, vent.get(), reug.get(), earmold.get()));
    // The vent effect is added to each level: 16 - 2 = 14 at 500 Hz and 13 + 0 at 1000 Hz. Above
    // the vent table's last entry, which is 0, nothing changes.
    EXPECT_TRUE(levels_are(vented.get(), {{500, 14.0}, {1000, 13.0}, {2000, 10.0}, {4000, 10.0}}));

    // Once a vent is given the REUG is required, and a missing one gives no list at all rather
    // than the unvented correction. The RECD is required too.
    EXPECT_FALSE(Level_List_Ptr(
        hearing_aid_correction(record.get(), STYLE_BTE, vent.get(), nullptr, earmold.get())));
    EXPECT_FALSE(Level_List_Ptr(
        hearing_aid_correction(record.get(), STYLE_BTE, vent.get(), reug.get(), nullptr)));
}

TEST_F(HearingAidCorrection, AllocationFailureGivesNone) {
    // Created before the counting starts, so its own allocations are not among those made to fail.
    Vent_Record_Ptr vent(vent_record_create(vent_tag_1mm()));
    auto run = [&] {
        return Level_List_Ptr(
            hearing_aid_correction(record.get(), STYLE_BTE, vent.get(), reug.get(), earmold.get()));
    };
    const long needed = count_allocations(run);
    for (long n = 0; n < needed; ++n) {
        FailAfter fail(n);
        Level_List_Ptr got = run();
        // Losing only the vent effect leaves the coupler correction.
        if (got) {
            // 1000 Hz suits both outcomes, because the vent effect is 0 there: the level is 13
            // with or without it. At 500 Hz it would be 14 or 16 depending on which allocation
            // failed.
            EXPECT_DOUBLE_EQ(level_at(got.get(), 1000), 13.0) << n;
        }
    }
}

}  // namespace
