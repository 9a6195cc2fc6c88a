// Real-ear targets for speech, pure tones and composite signals, and the
// gain and coupler formats derived from them.
#include "prescription/verification_formats.h"

#include <gtest/gtest.h>

#include "hearing_aid/records.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

// The zero sound-field table leaves the normal threshold unshifted in the tone formula, and the 12
// dB shape puts each composite band 12 dB below the overall level. Neither table has 500 Hz, which
// the gain tests rely on.
const std::vector<Table> k_tables = {
    {"Tarvik5_Matrix_SFt0", {{1000, 0.0}, {2000, 0.0}}},
    {"averageShapeCN", {{1000, 12.0}, {2000, 12.0}}},
};

// A client whose 90 dB tone targets are 94 dB at 1000 Hz and 112 dB at
// 2000 Hz (threshold 40 dB SPL, 20 dB HL, ranges 60 and 80 dB, normal range
// 100 dB, normal threshold 0), engine targets 80 dB for bands of 45 dB, and
// an output limit of 100 dB.
class VerificationFormats : public ::testing::Test {
  protected:
    // Loaded before any record is made and unloaded after each test, so no test sees tables left
    // by another.
    void SetUp() override { ASSERT_TRUE(load_tables(k_tables)); }
    void TearDown() override { unload_store(); }

    // Builds a record whose targets are preset, so the tests see only what the formats do with
    // them. The tone targets come from 90 / 100 * 60 + 40 = 94 and 90 / 100 * 80 + 40 = 112. With
    // bands false the signal has only its overall level.
    Target_Record_Ptr record_for(Tag type, double overall, bool bands = true) {
        Signal_Record_Ptr signal =
            make_signal(type, bands ? Pairs{{1000, 45.0}, {2000, 45.0}} : Pairs{}, overall);
        Target_Record_Ptr record = make_target({{1000, 80.0}, {2000, 80.0}}, {2, 2}, signal.get());
        Fitting_Config* config = record->config;
        // release() hands each list to the configuration, which is freed together with the record.
        config->threshold_spl =
            make_unit_list(unit_tag_reSPL(), {{1000, 40.0}, {2000, 40.0}}).release();
        config->ucl_spl =
            make_unit_list(unit_tag_reSPL(), {{1000, 120.0}, {2000, 120.0}}).release();
        config->threshold_hl =
            make_unit_list(unit_tag_HL(), {{1000, 20.0}, {2000, 20.0}}).release();
        config->normal_threshold_sf =
            make_unit_list(unit_tag_SF(), {{1000, 0.0}, {2000, 0.0}}).release();
        config->normal_dynamic_range = make_list({{1000, 100.0}, {2000, 100.0}}).release();
        // Set by hand and not taken from UCL less threshold, which would be 80 dB at both bands.
        // The 60 at 1000 Hz puts that tone target below the shifted 95 and leaves the one at 2000
        // Hz above it, so one case shows both outcomes of the cap.
        config->dynamic_range = make_list({{1000, 60.0}, {2000, 80.0}}).release();
        config->bolt = make_list({{1000, 100.0}, {2000, 100.0}}).release();
        return record;
    }
};

TEST_F(VerificationFormats, RealEarTargetsBySignalAndLevel) {
    const struct {
        const char* what;
        Tag type;
        double overall;
        bool bands;
        Pairs expected;  // empty: no targets
    } cases[] = {
        {"speech at 85 dB: engine targets",
         signal_tag_SPEECH(),
         85.0,
         true,
         {{1000, 80}, {2000, 80}}},
        {"speech at 86 dB: output limit",
         signal_tag_SPEECH(),
         86.0,
         true,
         {{1000, 100}, {2000, 100}}},
        // band 60 - 45 moves the targets to 95, capped by the 90 dB tone targets
        {"tone at 60 dB", signal_tag_PURETONE(), 60.0, true, {{1000, 94}, {2000, 95}}},
        {"tone at 50 dB", signal_tag_PURETONE(), 50.0, true, {{1000, 85}, {2000, 85}}},
        {"tone at 49 dB", signal_tag_PURETONE(), 49.0, true, {}},
        {"tone at 90 dB: loud-tone targets",
         signal_tag_PURETONE(),
         90.0,
         false,
         {{1000, 80}, {2000, 80}}},
        // band 70 - 12 = 58: 58 + 80 - 45 = 93
        {"composite at 70 dB", signal_tag_COMPOSITE(), 70.0, true, {{1000, 93}, {2000, 93}}},
        {"composite at 86 dB", signal_tag_COMPOSITE(), 86.0, true, {}},
        {"composite at 49 dB", signal_tag_COMPOSITE(), 49.0, true, {}},
        {"no overall level", signal_tag_SPEECH(), ENGINE_NO_LEVEL, true, {}},
    };
    // The levels sit on both sides of each edge: speech changes over between 85 and 86 dB, and
    // tones start between 49 and 50 dB. Each case gets its own record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Target_Record_Ptr record = record_for(c.type, c.overall, c.bands);
        Level_List_Ptr got(real_ear_targets(record.get()));
        // Read in place, the same levels; the record's own targets are lent
        // where they are the real-ear targets (speech up to 85 dB, the loud
        // tone), and every other list is made and handed over.
        Level_List_Ptr made;
        // The list returned is valid only while both the record and made are alive, since either
        // one may own it.
        const Level_List* read = real_ear_targets_read(record.get(), &made);
        if (c.expected.empty()) {
            EXPECT_FALSE(got);
            EXPECT_EQ(read, nullptr);
        } else {
            EXPECT_TRUE(levels_are(got.get(), c.expected));
            EXPECT_TRUE(levels_are(read, c.expected));
            const bool own_targets = (c.type == signal_tag_SPEECH() && c.overall <= 85.0) ||
                                     (c.type == signal_tag_PURETONE() && c.overall > 85.0);
            // Compares addresses and not levels: a copy with equal values would fail, as would a
            // lent list that was also placed in made.
            EXPECT_EQ(read == record->targets, own_targets);
            EXPECT_EQ(made.get() == read, !own_targets);
        }
    }
    EXPECT_FALSE(Level_List_Ptr(real_ear_targets(nullptr)));
    // Starts with a list already in made, to show that a call without a record clears it instead
    // of leaving an old result behind.
    Level_List_Ptr made(make_list({{1000, 1.0}}));
    EXPECT_EQ(real_ear_targets_read(nullptr, &made), nullptr);
    EXPECT_FALSE(made);
}

TEST_F(VerificationFormats, AidedGainLessTheSignalBandLevels) {
    // 500 Hz has no speech band and no entry in the composite shape, so it drops out in those two
    // cases. A tone subtracts its overall level at each band, 90 - 60 = 30, and ignores the 45 dB
    // bands.
    Level_List_Ptr r = make_list({{500, 90.0}, {1000, 90.0}, {2000, 100.0}});
    const struct {
        const char* what;
        Tag type;
        double overall;
        Pairs expected;
    } cases[] = {
        {"speech: bands of 45 where present", signal_tag_SPEECH(), 60.0, {{1000, 45}, {2000, 55}}},
        {"tone: the same level everywhere",
         signal_tag_PURETONE(),
         60.0,
         {{500, 30}, {1000, 30}, {2000, 40}}},
        {"composite: band 70 - 12", signal_tag_COMPOSITE(), 70.0, {{1000, 32}, {2000, 42}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Signal_Record_Ptr signal = make_signal(c.type, {{1000, 45.0}, {2000, 45.0}}, c.overall);
        // The temporary pointer lives until the end of the full expression, so the list outlasts
        // the comparison and is then freed.
        EXPECT_TRUE(
            levels_are(Level_List_Ptr(aided_gain(r.get(), signal.get())).get(), c.expected));
    }
    // Each signal type depends on its own source: a tone without an overall level gives no gain,
    // and neither does speech without bands, even with an overall level of 60 dB.
    Signal_Record_Ptr silent = make_signal(signal_tag_PURETONE(), {}, ENGINE_NO_LEVEL);
    EXPECT_FALSE(Level_List_Ptr(aided_gain(r.get(), silent.get())));
    Signal_Record_Ptr no_bands = make_signal(signal_tag_SPEECH(), {}, 60.0);
    EXPECT_FALSE(Level_List_Ptr(aided_gain(r.get(), no_bands.get())));
}

TEST_F(VerificationFormats, InsertionGainNeedsTheZeroDegreeReug) {
    Level_List_Ptr r = make_list({{1000, 90.0}, {2000, 100.0}});
    Signal_Record_Ptr tone = make_signal(signal_tag_PURETONE(), {}, 60.0);
    Typed_Record_Ptr front = make_reug(azimuth_tag_0(), {{1000, 5.0}});
    Typed_Record_Ptr side = make_reug(azimuth_tag_90(), {{1000, 5.0}, {2000, 10.0}});
    // 90 - 60 = 30 aided, less 5 gives 25. 2000 Hz is dropped because the front record has no
    // value there.
    EXPECT_TRUE(levels_are(Level_List_Ptr(insertion_gain(r.get(), tone.get(), front.get())).get(),
                           {{1000, 25.0}}));
    // The 90 degree record covers both bands and is still not used in place of the zero degree
    // one.
    EXPECT_FALSE(Level_List_Ptr(insertion_gain(r.get(), tone.get(), side.get())));
    EXPECT_FALSE(Level_List_Ptr(insertion_gain(r.get(), tone.get(), nullptr)));
}

TEST_F(VerificationFormats, CouplerDifferenceCountsAMissingVentEffectAsZero) {
    Level_List_Ptr x = make_list({{500, 50.0}, {1000, 60.0}, {4000, 70.0}});
    Level_List_Ptr a = make_list({{500, 10.0}, {1000, 10.0}});
    Level_List_Ptr b = make_list({{500, -5.0}, {4000, -5.0}});
    // At 500 Hz 50 - 10 - (-5) = 45, and at 1000 Hz 60 - 10 - 0 = 50. 4000 Hz is dropped because
    // the first correction is missing there, even though the second is present.
    EXPECT_TRUE(levels_are(Level_List_Ptr(coupler_difference(x.get(), a.get(), b.get())).get(),
                           {{500, 45.0}, {1000, 50.0}}));
    EXPECT_TRUE(levels_are(Level_List_Ptr(coupler_difference(x.get(), a.get(), nullptr)).get(),
                           {{500, 40.0}, {1000, 50.0}}));
    EXPECT_FALSE(Level_List_Ptr(coupler_difference(x.get(), nullptr, b.get())));
    EXPECT_FALSE(Level_List_Ptr(coupler_difference(nullptr, a.get(), b.get())));
}

TEST_F(VerificationFormats, AllocationFailureGivesNone) {
    // A composite signal is used because its targets are a newly made list.
    Target_Record_Ptr record = record_for(signal_tag_COMPOSITE(), 70.0);
    const long needed = count_allocations([&] { Level_List_Ptr(real_ear_targets(record.get())); });
    // Stricter than the record test of the engine: each failed allocation has to give no list at
    // all, never a partial one. The bound is exclusive, because with n equal to needed nothing
    // would fail.
    for (long n = 0; n < needed; ++n) {
        FailAfter fail(n);
        EXPECT_FALSE(Level_List_Ptr(real_ear_targets(record.get()))) << n;
    }
}

}  // namespace
