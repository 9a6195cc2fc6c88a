/*
 * Checks the prescription formulas one at a time: stage exponents, speech ratios, target levels,
 * linear gain, compression and expansion thresholds, ratios and pure-tone targets. The tests use a
 * hand-built client with flat levels, so each expected value is a short sum, and then change
 * single bands to reach a particular clamp or gap. Ratios from one formula are fed into the next
 * where the engine chains them, from speech ratio to target level and on to the reference output.
 * Spectra and tables come from the global store, which the fixture loads for each test, while the
 * client data sits in the config itself.
 */
#include "prescription/formulas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "levels/cutoff_list.h"
#include "prescription_fixture.h"

using namespace kelvra;
using namespace presc_test;

namespace {

class Formulas : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(kelvra_test::load_tables(flat_tables())); }
    void TearDown() override { kelvra_test::unload_store(); }

    // The default client is a child with a normal threshold N of 10, a normal range M of 90, a
    // threshold T of 50 and a UCL of 110. This gives a dynamic range D of 60 and a BOLT of 100,
    // the numbers behind most sums below.
    static Fitting_Config_Ptr config(const Hand_Client& client = Hand_Client()) {
        return Fitting_Config_Ptr(hand_config(client));
    }
};

// This is 17/12 to about seven digits, roughly 8e-8 above the exact fraction. The exponents are
// compared with EXPECT_EQ, so writing 17.0 / 12 here would make those checks fail.
const double k17_12 = 1.4166667461395264;

}  // namespace

// The cases sit on both sides of the band edges: 29.999 still gives 1.0, while 30 already belongs
// to the next band. At 60 the frequency decides as well, with 17/12 at 1000 Hz but 1.5 at 1250 Hz.
// A level of -35 does not count as below 30, and NaN ends up with the top exponent of 1.5.
TEST(StageExponent, FollowsTheThresholdBands) {
    struct Case {
        std::uint16_t f;
        double h;
        double exponent;
    } cases[] = {
        {1000, 0, 1.0},
        {1000, 29.999, 1.0},
        {1000, 30, 1.0833332538604736},
        {1000, -35, 1.1666667461395264},
        {1000, 40, 1.25},
        {1000, 45, 1.3333332538604736},
        {4000, 50, k17_12},
        {4000, 54.9, k17_12},
        {1000, 60, k17_12},
        {1250, 60, 1.5},
        {500, 65, 1.5},
        {500, 120, 1.5},
        {500, std::nan(""), 1.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stage_exponent(c.f, c.h), c.exponent) << c.f << " Hz, " << c.h << " dB HL";
    }
}

// std::pow gives NaN for a negative base with a fractional exponent. Here the power is taken of
// the magnitude and the sign put back, so -0.25 to the 1.5 is -0.125.
TEST(SignedPower, ExtendsOddlyBelowZero) {
    EXPECT_DOUBLE_EQ(signed_power(0.25, 1.5), 0.125);
    EXPECT_DOUBLE_EQ(signed_power(-0.25, 1.5), -0.125);
    EXPECT_EQ(signed_power(0.0, 1.5), 0.0);
    EXPECT_DOUBLE_EQ(signed_power(-3.0, 1.0), -3.0);
}

// The ratio is (level - N - c) / (M - c), with c the client offset. At 500 Hz it is 45 / 90 = 0.5,
// at 1000 Hz the weight of 0.5 halves that to 0.25, and at 2000 Hz 190 / 90 is capped at 1.0.
TEST_F(Formulas, SpeechRatioIsWeightedCappedAndSkipsMissingReferences) {
    Hand_Client client;
    // Without a normal threshold at 3150 Hz no ratio can be formed, so that band is left out of
    // the result and not given a zero.
    client.normal_threshold.erase(3150);
    auto cfg = config(client);
    cfg->band_importance = make_list({{1000, 0.5}});
    cfg->band_importance_max = 1.0;
    Level_List_Ptr spectrum(make_list({{500, 55}, {1000, 55}, {2000, 200}, {3150, 60}}));
    Level_List_Ptr ratio(speech_ratio(cfg.get(), spectrum.get(), 0.0));
    ASSERT_TRUE(ratio);
    EXPECT_EQ(points_of(ratio.get()), (Points{{500, 0.5}, {1000, 0.25}, {2000, 1.0}}));
}

// The target is ratio^exponent * D + T. With a ratio of 0.5 this gives 0.5 * 60 + 50 = 80 at 500
// Hz, where the exponent is 1, about 72.5 at 1000 Hz and about 71.2 at 2000 Hz.
TEST_F(Formulas, TargetLevelUsesTheExponentAndFloorsChildrenAtTheUnsmoothedThreshold) {
    for (std::int32_t type : {value_of(Client_Type::CHILD), value_of(Client_Type::ADULT)}) {
        Hand_Client client;
        client.client_type = type;
        client.threshold_hl = flat(60, {{500, 20}});
        auto cfg = config(client);
        // Raises only the unsmoothed threshold, so the floor can be told apart from the smoothed
        // 50 in the formula. The child's 80 is lifted to 90, and the adult keeps 80.
        level_list_set(cfg->threshold_spl_unsmoothed->list, 500, 90);
        Level_List_Ptr ratios(make_list({{500, 0.5}, {1000, 0.5}, {2000, 0.5}}));
        Level_List_Ptr level(target_level(cfg.get(), ratios.get()));
        ASSERT_TRUE(level);
        EXPECT_EQ(level_list_count(level.get()), 3u);
        EXPECT_DOUBLE_EQ(at(level.get(), 500), type == value_of(Client_Type::CHILD) ? 90.0 : 80.0);
        EXPECT_DOUBLE_EQ(at(level.get(), 1000), std::pow(0.5, k17_12) * 60 + 50);
        EXPECT_DOUBLE_EQ(at(level.get(), 2000), std::pow(0.5, 1.5) * 60 + 50);
    }
}

TEST_F(Formulas, AdultBandBelowTheNormalThresholdGetsAFiniteTargetBelowTheThreshold) {
    Hand_Client client;
    client.client_type = value_of(Client_Type::ADULT);
    client.threshold_hl = flat(60);
    auto cfg = config(client);
    // (20 - 10 - 20) / 70 < 0, raised to 17/12 at 1000 Hz and 1.5 at 2000 Hz.
    Level_List_Ptr spectrum(make_list({{1000, 20}, {2000, 20}}));
    // The ratio is about -0.143 and is not raised to zero. After the power it takes some 3.8 dB
    // off the threshold at 1000 Hz, giving about 46.2.
    Level_List_Ptr ratio(speech_ratio(cfg.get(), spectrum.get(), cfg->client_offset));
    Level_List_Ptr level(target_level(cfg.get(), ratio.get()));
    ASSERT_TRUE(level);
    for (std::uint16_t f : {1000, 2000}) {
        EXPECT_TRUE(std::isfinite(at(level.get(), f))) << f;
        EXPECT_LT(at(level.get(), f), 50.0) << f;
    }
    // Pure tones below the normal threshold: finite, below threshold, monotonic.
    Level_List_Ptr quiet(tone_target(cfg.get(), 20));
    Level_List_Ptr quieter(tone_target(cfg.get(), 10));
    ASSERT_TRUE(quiet && quieter);
    for (std::uint16_t f : {1000, 2000}) {
        EXPECT_TRUE(std::isfinite(at(quieter.get(), f)));
        EXPECT_LT(at(quieter.get(), f), at(quiet.get(), f));
        EXPECT_LT(at(quiet.get(), f), 50.0);
    }
}

// The offset is the mean over the bands of the c = 20 target minus the level passed in. Here that
// is 67.14 - 76.67, about -9.5, and a positive mean is replaced by 0.
TEST_F(Formulas, LevelOffsetIsTheMeanNegativeEffectOfTheClientOffset) {
    Hand_Client adult;
    adult.client_type = value_of(Client_Type::ADULT);
    auto cfg = config(adult);
    Level_List_Ptr spectrum(make_list(flat(50)));
    Level_List_Ptr levels(make_list(flat(40.0 / 90 * 60 + 50)));
    const double with_offset = 20.0 / 70 * 60 + 50;
    EXPECT_NEAR(level_offset(cfg.get(), spectrum.get(), levels.get()),
                with_offset - (40.0 / 90 * 60 + 50), 1e-9);
    // Lower c = 0 levels would make the mean positive: the offset stays 0.
    Level_List_Ptr low(make_list(flat(60)));
    // 67.14 - 60 would be about +7.1, so the result is held at 0.
    EXPECT_EQ(level_offset(cfg.get(), spectrum.get(), low.get()), 0.0);
    // Both capped at a BOLT of 60: no difference.
    level_list_free(cfg->bolt);
    // The config owns its lists, so the old BOLT is freed before a new one takes its place.
    cfg->bolt = make_list(flat(60));
    EXPECT_EQ(level_offset(cfg.get(), spectrum.get(), levels.get()), 0.0);
    // Children never get an offset.
    auto child = config();
    EXPECT_EQ(level_offset(child.get(), spectrum.get(), levels.get()), 0.0);
}

TEST_F(Formulas, ReferenceSpeechPoint) {
    // Reference input: the adult spectrum (50) moved by speech 65 - conversation 55.
    auto child = config();
    // The shift lifts the stored spectrum from 50 to 60, the input for which both outputs below
    // are worked out.
    Level_List_Ptr input(reference_input(child.get()));
    ASSERT_TRUE(input);
    EXPECT_EQ(points_of(input.get()), flat(60));
    // Child: the c = 0 targets. Adult: lowered to the c = 20 targets.
    Level_List_Ptr child_out(reference_output(child.get()));
    ASSERT_TRUE(child_out);
    EXPECT_EQ(level_list_count(child_out.get()), 21u);
    EXPECT_DOUBLE_EQ(at(child_out.get(), 1000), 50.0 / 90 * 60 + 50);
    Hand_Client adult;
    adult.client_type = value_of(Client_Type::ADULT);
    auto adult_cfg = config(adult);
    Level_List_Ptr adult_out(reference_output(adult_cfg.get()));
    ASSERT_TRUE(adult_out);
    // The adult output is the c = 0 target plus the mean offset, the same for all bands. It meets
    // the c = 20 target of about 75.7 here because the client is flat, so all bands need the same
    // shift.
    EXPECT_NEAR(at(adult_out.get(), 1000), 30.0 / 70 * 60 + 50, 1e-9);

    // Without a speech level there is no amount to shift the spectrum by, so both functions return
    // null and not an unshifted list.
    child->speech_level = ENGINE_NO_LEVEL;
    EXPECT_EQ(reference_input(child.get()), nullptr);
    EXPECT_EQ(reference_output(child.get()), nullptr);
}

TEST_F(Formulas, LinearGain) {
    // Child, N 10, M 90, LTASS_70 55: r = 0.5 and gain = T / 2 below the BOLT.
    struct Case {
        double t200, t250, g200, g250;
    } rule_cases[] = {{60, 50, 25, 25}, {40, 50, 20, 25}};
    // The gain at 200 Hz may not exceed the one at 250 Hz. A threshold of 60 would give 30 and is
    // held at 25, while a threshold of 40 gives 20 and stays.
    for (const Case& c : rule_cases) {
        Hand_Client client;
        client.threshold_spl = flat(50, {{200, c.t200}, {250, c.t250}});
        auto cfg = config(client);
        Level_List_Ptr gain(linear_gain(cfg.get()));
        ASSERT_TRUE(gain);
        EXPECT_DOUBLE_EQ(at(gain.get(), 200), c.g200);
        EXPECT_DOUBLE_EQ(at(gain.get(), 250), c.g250);
    }

    Hand_Client client;
    client.ucl_spl = flat(110, {{4000, 58}});         // D = 8 at 4000 Hz
    client.normal_threshold = flat(10, {{1000, 0}});  // r = 0.61, held at 0.5
    client.threshold_spl = flat(50, {{2000, 95}});    // output above the BOLT of 100
    auto cfg = config(client);
    Level_List_Ptr gain(linear_gain(cfg.get()));
    ASSERT_TRUE(gain);
    // A range of only 8 dB yields no entry at all, so readers must check for the band before using
    // its gain; the count below is 20 and not 21.
    EXPECT_FALSE(level_list_has(gain.get(), 4000));
    EXPECT_DOUBLE_EQ(at(gain.get(), 1000), 25.0);
    // The output would be 0.5 * 15 + 95 = 102.5. It is limited to the BOLT of 100 before the input
    // of 55 is subtracted, which leaves 45.
    EXPECT_DOUBLE_EQ(at(gain.get(), 2000), 100.0 - 55.0);
    EXPECT_EQ(level_list_count(gain.get()), 20u);

    // Adults divide by c + M.
    Hand_Client adult;
    adult.client_type = value_of(Client_Type::ADULT);
    auto adult_cfg = config(adult);
    Level_List_Ptr adult_gain(linear_gain(adult_cfg.get()));
    ASSERT_TRUE(adult_gain);
    // This formula adds c to the divisor, 90 + 20 = 110, whereas speech_ratio subtracts it and
    // divides by 70. The two must not be merged into one helper without keeping that difference.
    EXPECT_NEAR(at(adult_gain.get(), 1000), 25.0 / 110 * 60 + 50 - 55, 1e-9);
}

// The order of the steps shows at two bands. At 4000 Hz the line gives 31, the floor N + 15 raises
// it to 35, and the speech-weighted boost of 10 is added after that to give 45. At 2000 Hz the
// boost leads to 63.75, and the cap of 58 is applied last.
TEST_F(Formulas, CompressionThresholdFromTheCubicWithItsClamps) {
    // Line 0.5 x + 1 (cubic at 1000 Hz), cap LTc + 10 = 58 for a child.
    struct Case {
        std::uint16_t f;
        double threshold, normal, standard, speech_weighted;
    } cases[] = {
        {250, 15.5, -20, 8.75, 18.75},
        {500, 10, -20, 8.75, 18.75},                             // enters as 15.5
        {1000, 20, -20, 0.01 * 400 + 11 + 0.0001 * 8000, 25.8},  // full cubic
        {2000, 120, -20, 53.75, 58},                             // enters as 105.5; cap
        {4000, 60, 20, 35, 45},                                  // N + 15
    };
    Hand_Client client;
    client.normal_threshold = flat(-20);
    for (const Case& c : cases) {
        client.threshold_spl[c.f] = c.threshold;
        client.normal_threshold[c.f] = c.normal;
    }
    auto cfg = config(client);
    // The standard list is computed before the program changes, since both calls read the same
    // config.
    Level_List_Ptr standard(ct_from_threshold(cfg.get(), 120));
    fitting_config_set_program(cfg.get(), value_of(Program_Type::SPEECH_WEIGHTED));
    // If the table could not be found, the config would quietly fall back to standard behaviour,
    // and the weighted values below would be off for an unrelated reason.
    ASSERT_NE(cfg->band_importance, nullptr);
    Level_List_Ptr weighted(ct_from_threshold(cfg.get(), 120));
    ASSERT_TRUE(standard && weighted);
    for (const Case& c : cases) {
        EXPECT_NEAR(at(standard.get(), c.f), c.standard, 1e-12) << c.f;
        EXPECT_NEAR(at(weighted.get(), c.f), c.speech_weighted, 1e-12) << c.f;
    }
    EXPECT_EQ(at(weighted.get(), 2000), 58.0);
}

// An overall level keeps the shape of the computed curve and moves all bands by the same amount
// until they sum to 70. A list replaces the computed curve altogether.
TEST_F(Formulas, CompressionThresholdOverrides) {
    auto cfg = config();
    Level_List_Ptr computed(compression_threshold(cfg.get(), 120));
    ASSERT_TRUE(computed);
    EXPECT_EQ(level_list_count(computed.get()), 21u);

    fitting_config_set_ct_overall(cfg.get(), 70);
    Level_List_Ptr shifted(compression_threshold(cfg.get(), 120));
    ASSERT_TRUE(shifted);
    double overall = 0;
    ASSERT_EQ(level_list_overall(shifted.get(), &overall), STATUS_OK);
    EXPECT_NEAR(overall, 70.0, 1e-9);
    EXPECT_NEAR(at(shifted.get(), 500) - at(computed.get(), 500),
                at(shifted.get(), 4000) - at(computed.get(), 4000), 1e-9);

    // A caller's list comes back as set: no shift, no speech-weighted boost.
    Level_List_Ptr caller(make_list({{500, 40}, {2000, 60}}));
    // Setting the list also clears the overall level of 70, which would otherwise still ask for a
    // shift.
    fitting_config_set_ct_list(cfg.get(), caller.get());
    fitting_config_set_program(cfg.get(), value_of(Program_Type::SPEECH_WEIGHTED));
    Level_List_Ptr given(compression_threshold(cfg.get(), 120));
    ASSERT_TRUE(given);
    EXPECT_EQ(points_of(given.get()), points_of(cfg->ct_list));
    EXPECT_EQ(at(given.get(), 500), 40.0);
    // Beyond the last given point at 2000 Hz the level is carried on unchanged, not extrapolated.
    EXPECT_EQ(at(given.get(), 8000), 60.0);
}

// The result is the lower of two limits, the compression threshold less 1 and the soft spectrum
// less 10. At 500 Hz that is 25 against 30; at 2000 Hz the high threshold gives 52.75, so the soft
// limit of 30 applies.
TEST_F(Formulas, ExpansionThresholdLiesAtLeastOneDecibelBelowCompression) {
    Hand_Client client;
    client.threshold_spl = flat(50, {{2000, 120}});
    auto cfg = config(client);
    Level_List_Ptr ct(compression_threshold(cfg.get(), 120));
    Level_List_Ptr et(expansion_threshold(cfg.get(), 120));
    ASSERT_TRUE(ct && et);
    EXPECT_EQ(level_list_count(et.get()), 21u);
    for (const Element* e = level_list_first(et.get()); e; e = level_list_next(et.get(), e)) {
        EXPECT_LE(e->level, at(ct.get(), e->frequency) - 1.0) << e->frequency;
    }
    EXPECT_DOUBLE_EQ(at(et.get(), 500), 25.0);   // ct 26 - 1
    EXPECT_DOUBLE_EQ(at(et.get(), 2000), 30.0);  // soft 40 - 10

    fitting_config_set_et_overall(cfg.get(), 45);
    Level_List_Ptr shifted(expansion_threshold(cfg.get(), 120));
    double overall = 0;
    ASSERT_EQ(level_list_overall(shifted.get(), &overall), STATUS_OK);
    EXPECT_NEAR(overall, 45.0, 1e-9);

    // A caller's list is returned untouched. Its 33 lies above the computed compression threshold
    // of 26 at 500 Hz, so the one-decibel distance is not enforced here.
    Level_List_Ptr caller(make_list(flat(33)));
    fitting_config_set_et_list(cfg.get(), caller.get());
    Level_List_Ptr given(expansion_threshold(cfg.get(), 120));
    EXPECT_EQ(points_of(given.get()), flat(33));
}

// The ratio is M / D held between 1 and 5: 90 / 225 = 0.4 becomes 1.0, 90 / 12.5 = 7.2 becomes
// 5.0, and 90 / 45 = 2.0 is kept. Null channels mean no averaging.
TEST_F(Formulas, CompressionRatioIsClampedAndChannelAveraged) {
    auto cfg = config();
    level_list_free(cfg->dynamic_range);
    cfg->dynamic_range = make_list({{500, 225}, {1000, 12.5}, {2000, 45}});
    Level_List_Ptr ratio(compression_ratio_list(cfg.get(), nullptr));
    EXPECT_EQ(points_of(ratio.get()), (Points{{500, 1.0}, {1000, 5.0}, {2000, 2.0}}));

    level_list_free(cfg->dynamic_range);
    cfg->dynamic_range = make_list({{250, 60}, {500, 45}, {1000, 30}, {2000, 22.5}});
    Cutoff_List_Ptr channels(cutoff_list_create());
    // One cutoff at 600 Hz makes two channels. The lower one averages 1.5 and 2.0 to 1.75, the
    // upper one 3.0 and 4.0 to 3.5, and each band receives the mean of its channel.
    ASSERT_EQ(cutoff_list_add(channels.get(), 600), STATUS_OK);
    Level_List_Ptr averaged(compression_ratio_list(cfg.get(), channels.get()));
    EXPECT_EQ(points_of(averaged.get()),
              (Points{{250, 1.75}, {500, 1.75}, {1000, 3.5}, {2000, 3.5}}));
}

TEST_F(Formulas, ToneTargetSubtractsTheSoundFieldTableAndCapsAtTheUcl) {
    auto cfg = config();
    Level_List_Ptr moderate(tone_target(cfg.get(), 90));
    Level_List_Ptr loud(tone_target(cfg.get(), 110));
    ASSERT_TRUE(moderate && loud);
    // The 12 is N plus the 2 dB of the table. The result is 102, above the BOLT of 100, so tones
    // are not held to the BOLT.
    EXPECT_DOUBLE_EQ(at(moderate.get(), 1000), (90.0 - 12.0) / 90 * 60 + 50);
    // Uncapped this would be 98 / 90 * 60 + 50, about 115.3; the UCL stops it at 110.
    EXPECT_EQ(at(loud.get(), 1000), 110.0);
}

// With c = 20 the divisor M - c is 20 - 20 = 0 at 1000 Hz. That band is dropped from the result so
// that no infinity reaches the target, while 2000 Hz still gets its 30 / 70.
TEST_F(Formulas, EmptyNormalRangeGivesNoValueInsteadOfADivisionByZero) {
    // An adult (c = 20) whose normal dynamic range is 20 dB at 1000 Hz.
    Hand_Client adult;
    adult.client_type = value_of(Client_Type::ADULT);
    adult.normal_range = flat(90, {{1000, 20}});
    auto cfg = config(adult);
    Level_List_Ptr spectrum(make_list({{1000, 60}, {2000, 60}}));
    Level_List_Ptr ratio(speech_ratio(cfg.get(), spectrum.get(), cfg->client_offset));
    EXPECT_EQ(points_of(ratio.get()), (Points{{2000, 30.0 / 70}}));
    Level_List_Ptr tone(tone_target(cfg.get(), 90));
    ASSERT_TRUE(tone);
    EXPECT_FALSE(level_list_has(tone.get(), 1000));
    EXPECT_TRUE(level_list_has(tone.get(), 2000));
}

TEST_F(Formulas, MissingInputsGiveNoResult) {
    EXPECT_EQ(speech_ratio(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(target_level(nullptr, nullptr), nullptr);
    EXPECT_EQ(level_offset(nullptr, nullptr, nullptr), 0.0);
    EXPECT_EQ(linear_gain(nullptr), nullptr);
    EXPECT_EQ(compression_threshold(nullptr, 120), nullptr);
    EXPECT_EQ(expansion_threshold(nullptr, 120), nullptr);
    EXPECT_EQ(compression_ratio_list(nullptr, nullptr), nullptr);
    EXPECT_EQ(tone_target(nullptr, 90), nullptr);

    auto cfg = config();
    unit_level_list_free(cfg->threshold_hl);
    // The pointer is cleared because the config frees its members when it is destroyed, and the
    // list is already gone.
    cfg->threshold_hl = nullptr;
    EXPECT_EQ(linear_gain(cfg.get()), nullptr);
    EXPECT_EQ(tone_target(cfg.get(), 90), nullptr);
    EXPECT_EQ(reference_output(cfg.get()), nullptr);

    // The second config is complete, so the null results that follow come from the absent spectra
    // and tables and not from client data.
    kelvra_test::unload_store();
    auto full = config();
    EXPECT_EQ(reference_input(full.get()), nullptr);
    EXPECT_EQ(linear_gain(full.get()), nullptr);
    EXPECT_EQ(ct_from_threshold(full.get(), 120), nullptr);
    EXPECT_EQ(tone_target(full.get(), 90), nullptr);
    // Without the soft spectrum the expansion threshold is empty, not absent.
    Level_List_Ptr et(expansion_threshold(full.get(), 120));
    ASSERT_TRUE(et);
    EXPECT_EQ(level_list_count(et.get()), 0u);
}
