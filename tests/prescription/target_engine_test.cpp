/*
 * Checks how band levels of a signal become prescribed targets and stage codes, first with rule
 * parameters written by hand, then with parameters derived from a configuration and reference
 * tables. In the hand-written path, hand_record fills a record, a rule function writes targets and
 * codes into it, and outcome reads both back while checking that they pair up. The Engine tests go
 * through the public builders instead and depend on a shared table store, which has to be loaded
 * before a record is built and unloaded afterwards. Both paths are tuned to the same compression
 * line, x / 2 + 50, so expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "levels/cutoff_list.h"
#include "prescription/formulas.h"
#include "prescription/target_record.h"
#include "prescription_fixture.h"
#include "signals/signal_record.h"
#include "support/alloc_failure.h"

using namespace kelvra;
using namespace presc_test;

namespace {

// The input/output rule at a set of bands, each with the same parameters
// unless overridden per frequency.
struct Rule {
    // The defaults belong together: a 2:1 line through (60, 80) is x / 2 + 50, which gives 75 at
    // CT 50, and a 1:1 line below that gives 65 at ET 40. hand_record copies the lists as they
    // are, so overriding one parameter does not move ct_out or et_out along with it.
    Points et = flat(40), ct = flat(50), ucl = flat(100), cr = flat(2);
    Points ref_in = flat(60), ref_out = flat(80), ct_out = flat(75), et_out = flat(65);
    Points gain = flat(20);
    Points client_ucl = flat(130);  // output limit 120
    std::int32_t client_type = value_of(Client_Type::CHILD);
};

// The caller owns the returned signal. The level list is freed on return, so the signal cannot be
// relying on the pointer passed to it.
Signal_Record* speech_with(const Points& spectrum) {
    Signal_Record* signal = signal_record_create(signal_tag_SPEECH());
    Level_List_Ptr levels(make_list(spectrum));
    signal_record_set_levels(signal, levels.get());
    return signal;
}

// A record with its rule lists set directly, carrying `spectrum` as signal.
Target_Record_Ptr hand_record(const Rule& rule, const Points& spectrum) {
    // Each list made below is handed to the record as a raw pointer and is released with it. A
    // test that swaps one out must free the old one first.
    Target_Record_Ptr record(mem_new<Target_Record>());
    Hand_Client client;
    client.ucl_spl = rule.client_ucl;
    client.client_type = rule.client_type;
    record->config = hand_config(client);
    record->et_input = make_list(rule.et);
    record->ct_input = make_list(rule.ct);
    record->et_output = make_list(rule.et_out);
    record->ct_output = make_list(rule.ct_out);
    record->compression_ratio = make_list(rule.cr);
    record->reference_input = make_list(rule.ref_in);
    record->reference_output = make_list(rule.ref_out);
    record->linear_gain = make_list(rule.gain);
    record->normal_ucl_sf = make_unit(unit_tag_SF(), rule.ucl);
    // Starts empty but not null; apply_io_rule fills it, band by band, for the bands it accepts.
    record->input_bolt = level_list_create();
    record->signal = speech_with(spectrum);
    return record;
}

// The two members run in parallel: the map iterates by ascending frequency, and stages[i] belongs
// to the i-th target in that order.
struct Outcome {
    Points targets;
    std::vector<std::uint32_t> stages;
};

// Targets and codes, after checking the invariants every run must keep: one
// code per target, and no target above the output limit.
Outcome outcome(const Target_Record* record) {
    // The checks below are EXPECT and not ASSERT because a fatal assertion can only be used in a
    // function returning void.
    Outcome o;
    // No targets has one form only: null list, null codes and a zero count together.
    if (record->targets == nullptr) {
        EXPECT_EQ(record->stage_codes, nullptr);
        EXPECT_EQ(record->stage_count, 0u);
        return o;
    }
    o.targets = points_of(record->targets);
    EXPECT_EQ(record->stage_count, level_list_count(record->targets));
    o.stages.assign(record->stage_codes, record->stage_codes + record->stage_count);
    return o;
}

// A band with no output limit fails here as well, since at() returns NaN and no comparison with
// NaN holds. Loud-tone tests call outcome without this check, because their targets may pass the
// limit.
void expect_within_limit(const Target_Record* record) {
    for (const auto& t : points_of(record->targets)) {
        EXPECT_LE(t.second, at(record->config->bolt, t.first)) << t.first;
    }
}

// Builds a fresh record, applies the rule once and checks the limit before reading the result. The
// record is gone on return, so tests that look at input_bolt or binaural build their own.
Outcome run(const Rule& rule, const Points& spectrum, std::int32_t circuit,
            std::int32_t binaural = value_of(Binaural_Type::MONAURAL),
            double expansion_threshold = ENGINE_NO_LEVEL) {
    Target_Record_Ptr record = hand_record(rule, spectrum);
    // ENGINE_NO_LEVEL leaves the configuration without an overall expansion threshold, which keeps
    // the stage below ET at 1:1. The value has to be in place before the rule runs.
    if (expansion_threshold != ENGINE_NO_LEVEL) {
        fitting_config_set_et_overall(record->config, expansion_threshold);
    }
    EXPECT_EQ(apply_io_rule(record.get(), circuit, binaural), STATUS_OK);
    expect_within_limit(record.get());
    return outcome(record.get());
}

}  // namespace

TEST(IoRule, MultiStageWorkedExample) {
    // ET 40, CT 50, normal UCL 100, CR 2, limit 120, reference (60, 80): K = 50.
    const Points spectrum{{500, 30}, {1000, 45}, {2000, 70}, {4000, 110}, {6000, -15}, {8000, 190}};
    Target_Record_Ptr record = hand_record(Rule(), spectrum);
    ASSERT_EQ(apply_io_rule(record.get(), value_of(Circuit_Type::COMPRESSION), 0), STATUS_OK);
    Outcome o = outcome(record.get());
    // 30 dB is 10 below ET, so 65 - 10 = 55; 45 dB is 5 below CT, so 75 - 5 = 70; 70 / 2 + 50 =
    // 85. The line reaches 100 at 100 dB, and the next 10 dB add only 0.5. The bands at -15 and
    // 190 dB get neither a target nor a code, which leaves four of each for six bands.
    EXPECT_EQ(o.targets, (Points{{500, 55}, {1000, 70}, {2000, 85}, {4000, 100.5}}));
    EXPECT_EQ(o.stages, (std::vector<std::uint32_t>{STAGE_EXPANSION, STAGE_LINEAR,
                                                    STAGE_COMPRESSION, STAGE_LIMITING}));
    // The input BOLT is known at every band, with or without a target.
    EXPECT_EQ(
        points_of(record->input_bolt),
        (Points{{500, 100}, {1000, 100}, {2000, 100}, {4000, 100}, {6000, 100}, {8000, 100}}));

    // A caller's expansion threshold steepens the expansion stage to 4:1.
    Outcome steep = run(Rule(), {{500, 30}}, value_of(Circuit_Type::COMPRESSION), 0, 40);
    // Ten dB below ET now cost 40 dB instead of 10: 65 - 4 * 10 = 25.
    EXPECT_EQ(steep.targets, (Points{{500, 25}}));
    EXPECT_EQ(steep.stages, (std::vector<std::uint32_t>{STAGE_EXPANSION}));
}

TEST(IoRule, BandWithExpansionTooCloseToCompressionIsSkipped) {
    Rule rule;
    // Only 0.5 dB below CT 50. The untouched 500 Hz band shows that the skip applies per band and
    // does not stop the run.
    rule.et[1000] = 49.5;
    Target_Record_Ptr record = hand_record(rule, {{500, 70}, {1000, 70}});
    apply_io_rule(record.get(), value_of(Circuit_Type::COMPRESSION), 0);
    EXPECT_EQ(outcome(record.get()).targets, (Points{{500, 85}}));
    // A skipped band also lacks an input BOLT, unlike a band whose level merely lies outside the
    // stages.
    EXPECT_FALSE(level_list_has(record->input_bolt, 1000));
}

TEST(IoRule, LinearRule) {
    // Gain 20, normal UCL 100, limit 110 (130 at 4000 Hz to show the 0.1 slope).
    Rule rule;
    rule.client_ucl = flat(120, {{4000, 140}});
    Outcome o = run(rule, {{500, 80}, {1000, 105}, {4000, 105}}, value_of(Circuit_Type::LINEAR));
    // 80 + 20 = 100 at 500 Hz. 105 dB is 5 above the normal UCL, so the rule gives 120 + 0.1 * 5 =
    // 120.5; the limit cuts that to 110 at 1000 Hz, while 4000 Hz keeps it.
    EXPECT_EQ(o.targets, (Points{{500, 100}, {1000, 110}, {4000, 120.5}}));
    EXPECT_EQ(o.stages, (std::vector<std::uint32_t>{STAGE_LINEAR, STAGE_LIMITING, STAGE_LIMITING}));

    // A band without linear gain gets no target.
    rule.gain.erase(500);
    EXPECT_EQ(run(rule, {{500, 80}}, value_of(Circuit_Type::LINEAR)).targets, Points{});
}

TEST(IoRule, LinearRuleTakesOverWhenTheLineReachesTheLimitNearCompression) {
    // Limit 75.25: the compression line x / 2 + 50 reaches it at 50.5, only
    // 0.5 dB above the compression threshold.
    Rule rule;
    rule.client_ucl = flat(85.25);
    Target_Record_Ptr record = hand_record(rule, {{1000, 45}, {2000, 70}});
    apply_io_rule(record.get(), value_of(Circuit_Type::COMPRESSION), 0);
    Outcome o = outcome(record.get());
    // 45 + 20 = 65 shows the linear gain at work, since the staged rule would give 75 - 5 = 70. At
    // 2000 Hz 70 + 20 = 90 is cut to 75.25 and coded as limiting, although 70 dB is far below the
    // normal UCL of 100.
    EXPECT_EQ(o.targets, (Points{{1000, 65}, {2000, 75.25}}));
    EXPECT_EQ(o.stages, (std::vector<std::uint32_t>{STAGE_LINEAR, STAGE_LIMITING}));
    EXPECT_DOUBLE_EQ(at(record->input_bolt, 1000), 50.5);
}

TEST(IoRule, AdultLowFrequencyAndBinauralCorrections) {
    struct Case {
        std::int32_t client, binaural;
        Points targets;
        std::int32_t binaural_applied;
    } cases[] = {
        {value_of(Client_Type::ADULT), 0, {{200, 80}, {250, 82}, {1000, 85}}, 0},
        {value_of(Client_Type::ADULT), 1, {{200, 77}, {250, 79}, {1000, 82}}, 1},
        {value_of(Client_Type::CHILD), 1, {{200, 85}, {250, 85}, {1000, 85}}, 0},
        {value_of(Client_Type::CHILD), 0, {{200, 85}, {250, 85}, {1000, 85}}, 0},
    };
    // Uncorrected, 70 dB gives 70 / 2 + 50 = 85 at each band. An adult loses 5 dB at 200 Hz and 3
    // dB at 250 Hz, and a binaural fitting takes another 3 dB at all three bands; a child gets
    // neither correction.
    for (const Case& c : cases) {
        Rule rule;
        rule.client_type = c.client;
        Target_Record_Ptr record = hand_record(rule, {{200, 70}, {250, 70}, {1000, 70}});
        apply_io_rule(record.get(), value_of(Circuit_Type::COMPRESSION), c.binaural);
        EXPECT_EQ(outcome(record.get()).targets, c.targets) << c.client << "/" << c.binaural;
        // The record stores what was applied, not what was asked for: a child with binaural 1
        // reads back 0.
        EXPECT_EQ(record->binaural, c.binaural_applied);
    }
}

TEST(IoRule, TargetsNeverExceedTheLimit) {
    // Limit 90: the compression line gives 97.5 at 95 dB.
    Rule rule;
    rule.client_ucl = flat(100);
    Outcome o = run(rule, {{1000, 95}}, value_of(Circuit_Type::COMPRESSION));
    EXPECT_EQ(o.targets, (Points{{1000, 90}}));
    // The code follows the input level, 95 dB being below the normal UCL of 100, so cutting the
    // target to 90 does not turn it into limiting.
    EXPECT_EQ(o.stages, (std::vector<std::uint32_t>{STAGE_COMPRESSION}));
}

TEST(IoRule, NoSpectrumOrNoLimitGivesNoTargets) {
    Target_Record_Ptr record = hand_record(Rule(), {{1000, 70}});
    // The record owns its signal, so the old one is freed before the pointer is replaced. A pure
    // tone with no overall level set offers no spectrum, and the rule still reports STATUS_OK.
    signal_record_free(record->signal);
    record->signal = signal_record_create(signal_tag_PURETONE());
    EXPECT_EQ(apply_io_rule(record.get(), value_of(Circuit_Type::COMPRESSION), 0), STATUS_OK);
    EXPECT_EQ(record->targets, nullptr);

    Target_Record_Ptr unlimited = hand_record(Rule(), {{1000, 70}});
    // Freed and then set to null, so that the configuration does not free the same list again when
    // the record goes.
    level_list_free(unlimited->config->bolt);
    unlimited->config->bolt = nullptr;
    apply_io_rule(unlimited.get(), value_of(Circuit_Type::COMPRESSION), 0);
    EXPECT_EQ(unlimited->targets, nullptr);
    EXPECT_EQ(unlimited->stage_count, 0u);
    EXPECT_EQ(apply_io_rule(nullptr, 1, 0), STATUS_MISSING);
}

// A configuration and tables whose derived quantities match the worked
// example: CT 50 and ET 40 from the caller, CR 2, reference (60, 80),
// normal UCL 100, output limit 92.5.
class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kelvra_test::load_tables(flat_tables()));
        Hand_Client client;
        // The range is 102.5 - 57.5 = 45 dB against a normal 90, hence CR 2. The reference output
        // is (60 - 15) / 90 * 45 + 57.5 = 80, and the limit is 102.5 - 10 = 92.5. Changing one of
        // these values shifts several expectations at once.
        client.normal_threshold = flat(15);
        client.threshold_spl = flat(57.5);
        client.ucl_spl = flat(102.5);
        config_.reset(hand_config(client));
        Level_List_Ptr ct(make_list(flat(50))), et(make_list(flat(40)));
        fitting_config_set_ct_list(config_.get(), ct.get());
        fitting_config_set_et_list(config_.get(), et.get());
    }
    void TearDown() override { kelvra_test::unload_store(); }

    // Sets only an overall level and no band levels; the caller owns the result. The 120 matches
    // the first argument given to the record builders in these tests.
    static Signal_Record* tone(double level) {
        Signal_Record* signal = signal_record_create(signal_tag_PURETONE());
        signal_record_set_overall(signal, 120, level);
        return signal;
    }

    Fitting_Config_Ptr config_;
};

TEST_F(Engine, BuildDerivesTheRuleFromTheConfiguration) {
    Target_Record_Ptr record(target_record_build(120, config_.get(), nullptr));
    ASSERT_TRUE(record);
    EXPECT_EQ(points_of(record->compression_ratio), flat(2));
    EXPECT_EQ(points_of(record->reference_input), flat(60));
    EXPECT_EQ(points_of(record->reference_output), flat(80));
    EXPECT_EQ(points_of(record->ct_output), flat(75));
    EXPECT_EQ(points_of(record->et_output), flat(65));
    // 55 is the LTASS_70 table, and 77.5 is the same mapping as for the reference output: (55 -
    // 15) / 90 * 45 + 57.5. The gain is therefore 22.5 and not the 20 of the hand-written rule.
    EXPECT_EQ(points_of(record->linear_gain), flat(77.5 - 55));
    EXPECT_EQ(points_of(record->normal_ucl_sf->list), flat(100));
    EXPECT_EQ(level_list_count(record->input_bolt), 0u);
    EXPECT_EQ(record->targets, nullptr);
    EXPECT_EQ(record->signal, nullptr);
    // The record works on a configuration of its own, so the caller keeps and frees config_.
    EXPECT_NE(record->config, config_.get());
}

TEST_F(Engine, MakeRunsTheSignalThroughTheRule) {
    Signal_Record_Ptr speech(speech_with(flat(45, {{8000, 70}})));
    Target_Record_Ptr record(target_record_make(120, value_of(Circuit_Type::COMPRESSION), 0,
                                                speech.get(), config_.get(), nullptr));
    ASSERT_TRUE(record);
    Outcome o = outcome(record.get());
    EXPECT_EQ(o.targets, flat(70, {{8000, 85}}));
    std::vector<std::uint32_t> stages(21, STAGE_LINEAR);
    // Codes follow ascending frequency, so the last of the 21 belongs to 8000 Hz, the one band
    // above CT.
    stages.back() = STAGE_COMPRESSION;
    EXPECT_EQ(o.stages, stages);
    // The input level at which the line meets the limit: (92.5 - 50) * 2 = 85, below the normal
    // UCL of 100.
    EXPECT_EQ(points_of(record->input_bolt), flat(85));
    Level_List_Ptr copy(target_record_targets(record.get()));
    EXPECT_EQ(points_of(copy.get()), o.targets);

    EXPECT_EQ(target_record_make(0, 1, 0, speech.get(), config_.get(), nullptr), nullptr);
    EXPECT_EQ(target_record_make(120, 1, 0, nullptr, config_.get(), nullptr), nullptr);
    EXPECT_EQ(target_record_make(120, 1, 0, speech.get(), nullptr, nullptr), nullptr);
}

// Made around the configuration itself, the record holds that very one and
// the same targets; a record that cannot be made frees it (the leak check
// sees that), whether for its arguments or for memory.
TEST_F(Engine, MakeTakingKeepsTheConfigurationGiven) {
    Signal_Record_Ptr speech(speech_with(flat(45, {{8000, 70}})));
    Fitting_Config* given = fitting_config_copy(config_.get());
    ASSERT_NE(given, nullptr);
    Target_Record_Ptr record(target_record_make_taking(120, value_of(Circuit_Type::COMPRESSION), 0,
                                                       speech.get(), given, nullptr));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->config, given);
    EXPECT_EQ(outcome(record.get()).targets, flat(70, {{8000, 85}}));

    // The copy is made inside the call and no pointer to it is kept here, so only the callee can
    // free it on failure.
    EXPECT_EQ(target_record_make_taking(0, 1, 0, speech.get(), fitting_config_copy(config_.get()),
                                        nullptr),
              nullptr);
    EXPECT_EQ(
        target_record_make_taking(120, 1, 0, nullptr, fitting_config_copy(config_.get()), nullptr),
        nullptr);
    EXPECT_EQ(target_record_make_taking(120, 1, 0, speech.get(), nullptr, nullptr), nullptr);
    // Copied before the failure is armed; otherwise the copy itself would fail and the call would
    // be handed null.
    Fitting_Config* doomed = fitting_config_copy(config_.get());
    kelvra_test::FailAfter fail(0);
    EXPECT_EQ(target_record_make_taking(120, 1, 0, speech.get(), doomed, nullptr), nullptr);
}

TEST_F(Engine, LoudPureTones) {
    // 85 dB still carries a spectrum (the shout table + 2 = 72): the rule applies.
    Signal_Record_Ptr at85(tone(85));
    Target_Record_Ptr ruled(target_record_make(120, value_of(Circuit_Type::COMPRESSION), 0,
                                               at85.get(), config_.get(), nullptr));
    ASSERT_TRUE(ruled);
    EXPECT_EQ(outcome(ruled.get()).targets, flat(72.0 / 2 + 50));

    // Above 85 dB only the overall level is known.
    Signal_Record_Ptr at90(tone(90));
    Target_Record_Ptr linear(target_record_make(120, value_of(Circuit_Type::LINEAR), 0, at90.get(),
                                                config_.get(), nullptr));
    ASSERT_TRUE(linear);
    Outcome lo = outcome(linear.get());
    // 102.5 is the client's ucl_spl, 10 dB above the output limit, so the limit does not cap loud
    // tones under the linear rule either.
    EXPECT_EQ(lo.targets, flat(102.5));
    EXPECT_EQ(lo.stages, std::vector<std::uint32_t>(21, STAGE_LIMITING));

    // Compression: the tone formula, not capped at the limit (92.5); codes from
    // the tone level against the rule's thresholds.
    level_list_erase(config_->ct_list, 500);
    Target_Record_Ptr compressed(target_record_make(120, value_of(Circuit_Type::COMPRESSION), 0,
                                                    at90.get(), config_.get(), nullptr));
    ASSERT_TRUE(compressed);
    Level_List_Ptr expected(tone_target(config_.get(), 90));
    Outcome co = outcome(compressed.get());
    EXPECT_EQ(co.targets, points_of(expected.get()));
    EXPECT_NEAR(co.targets[1000], (90.0 - 17.0) / 90 * 45 + 57.5, 1e-9);
    // 90 dB lies between CT (50) and the normal UCL (100); 500 Hz has no CT.
    std::vector<std::uint32_t> stages(21, STAGE_COMPRESSION);
    // Index 4 is 500 Hz in the list of valid frequencies. Its target is still there, because the
    // tone formula does not need CT; only the stage is unknown.
    stages[4] = STAGE_NONE;
    EXPECT_EQ(co.stages, stages);
    Level_List_Ptr tone_copy(target_record_tone_target(compressed.get(), 90));
    EXPECT_EQ(points_of(tone_copy.get()), co.targets);
}

TEST(LoudToneRule, StageCodesFollowTheToneLevel) {
    ASSERT_TRUE(kelvra_test::load_tables(flat_tables()));
    Rule rule;
    rule.ucl[1000] = 85;  // 90 >= normal UCL: limiting
    rule.ucl[2000] = 5;   // 90 >= normal UCL + 80: outside every stage
    rule.ct.erase(4000);  // unknown threshold
    rule.et[500] = 95;
    // CT is raised together with ET so that the band keeps its thresholds in order.
    rule.ct[500] = 100;  // 90 below ET: expansion
    // The spectrum is empty because this rule works from the tone level passed to it and still
    // gives a target at all 21 frequencies.
    Target_Record_Ptr record = hand_record(rule, {});
    ASSERT_EQ(apply_loud_tone_rule(record.get(), value_of(Circuit_Type::COMPRESSION), 90),
              STATUS_OK);
    Outcome o = outcome(record.get());
    ASSERT_EQ(o.stages.size(), 21u);
    std::map<std::uint16_t, std::uint32_t> expected{
        {500, STAGE_EXPANSION}, {1000, STAGE_LIMITING}, {2000, STAGE_NONE}, {4000, STAGE_NONE}};
    for (std::size_t i = 0; i < o.stages.size(); ++i) {
        const std::uint16_t f = Tarvik::ALL_VALID_FREQUENCIES[i];
        auto e = expected.find(f);
        EXPECT_EQ(o.stages[i], e == expected.end() ? STAGE_COMPRESSION : e->second) << f;
    }
    kelvra_test::unload_store();
}

TEST_F(Engine, EffectiveCompressionRatio) {
    // Soft (40) sits on the linear stage: 65; loud (60) on the compression line: 80.
    Level_List_Ptr ratio(effective_compression_ratio(120, config_.get(),
                                                     value_of(Circuit_Type::COMPRESSION), nullptr));
    ASSERT_TRUE(ratio);
    EXPECT_EQ(level_list_count(ratio.get()), 21u);
    // Input step over output step: (60 - 40) / (80 - 65) = 20 / 15.
    EXPECT_NEAR(at(ratio.get(), 1000), 20.0 / 15.0, 1e-12);

    Cutoff_List_Ptr channels(cutoff_list_create());
    Level_List_Ptr linear(effective_compression_ratio(
        120, config_.get(), value_of(Circuit_Type::LINEAR), channels.get()));
    // A constant gain moves both levels equally: 62.5 and 82.5 are 20 dB apart, like the inputs.
    // An empty channel list is accepted.
    EXPECT_EQ(points_of(linear.get()), flat(1.0));

    EXPECT_EQ(effective_compression_ratio(0, config_.get(), 1, nullptr), nullptr);
    EXPECT_EQ(effective_compression_ratio(120, nullptr, 1, nullptr), nullptr);
    kelvra_test::unload_store();  // no speech spectra: no ratio
    EXPECT_EQ(effective_compression_ratio(120, config_.get(), 1, nullptr), nullptr);
}

TEST_F(Engine, AllocationFailureNeverBreaksTheRecord) {
    Signal_Record_Ptr speech(speech_with(flat(45)));
    const long total = kelvra_test::count_allocations([&] {
        Target_Record_Ptr r(target_record_make(120, 1, 0, speech.get(), config_.get(), nullptr));
    });
    ASSERT_GT(total, 0);
    // Runs up to and including total, so the last pass has no failure. A record may survive a
    // failed allocation, and outcome then checks that its targets and codes still agree.
    for (long n = 0; n <= total; ++n) {
        kelvra_test::FailAfter fail(n);
        Target_Record_Ptr record(
            target_record_make(120, 1, 0, speech.get(), config_.get(), nullptr));
        if (record) outcome(record.get());
    }
    const long ratio_total = kelvra_test::count_allocations(
        [&] { Level_List_Ptr r(effective_compression_ratio(120, config_.get(), 1, nullptr)); });
    for (long n = 0; n < ratio_total; ++n) {
        kelvra_test::FailAfter fail(n);
        Level_List_Ptr ratio(effective_compression_ratio(120, config_.get(), 1, nullptr));
        if (ratio) {
            EXPECT_LE(level_list_count(ratio.get()), 21u);
        }
    }
}
