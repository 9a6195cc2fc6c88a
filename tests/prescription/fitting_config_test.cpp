/*
 * Checks how a fitting configuration is created, filled, changed and copied, using a store of flat
 * tables that keeps the expected numbers easy to work out by hand. A test typically creates a
 * config from the store, loads an assessment or applies client, program and threshold settings,
 * and then reads the fields of the record directly. The store is global, so the fixture loads it
 * before a test and unloads it afterwards. Some tests unload it partway to see how a config
 * behaves without tables. The last test repeats the create, load, set and copy sequence while
 * allocations fail at successive points.
 */
#include "prescription/fitting_config.h"

#include <gtest/gtest.h>

#include "assessment/assessment_record.h"
#include "prescription_fixture.h"
#include "support/alloc_failure.h"

using namespace kelvra;
using namespace presc_test;

namespace {

// Lets the engine itself sum the points into one level, so a conversation level can be compared
// with the overall level of a flat spectrum instead of a literal. The result stays ENGINE_NO_LEVEL
// if the call writes nothing.
double overall_of(const Points& points) {
    Level_List_Ptr list(make_list(points));
    double overall = ENGINE_NO_LEVEL;
    level_list_overall(list.get(), &overall);
    return overall;
}

// An assessment entered directly in ear-canal SPL at the four average
// frequencies, with a measured UCL (or none).
Assessment_Record_Ptr ear_canal_assessment(const Points& thresholds, const Points* ucl) {
    // Both lists remain owned here and are freed on return. A null ucl becomes a null list, which
    // is how a test asks for an assessment without a measured UCL.
    Unit_Level_List_Ptr t(make_unit(unit_tag_reSPL(), thresholds));
    Unit_Level_List_Ptr u(ucl ? make_unit(unit_tag_reSPL(), *ucl) : nullptr);
    return Assessment_Record_Ptr(
        assessment_create(240, Transducer::EAR_CANAL_SPL, t.get(), u.get(), nullptr));
}

// Equal levels at the four frequencies make their average the same number, so four(100) leads to a
// pta_spl of exactly 100.
Points four(double level) { return {{500, level}, {1000, level}, {2000, level}, {4000, level}}; }

// Gives each test a freshly loaded store. Some tests unload it themselves, so TearDown also runs
// when the store is already empty.
class FittingConfig : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(kelvra_test::load_tables(flat_tables())); }
    void TearDown() override { kelvra_test::unload_store(); }
};

}  // namespace

// The references lose 2 dB on the way from SPL to the SF unit, and the normal range is their
// difference, 100 - 8 = 92. Client fields start as null or ENGINE_NO_LEVEL, which keeps "not
// loaded" distinct from a level of zero.
TEST_F(FittingConfig, CreateTakesTheNormalReferencesAndDefaults) {
    Fitting_Config_Ptr config(fitting_config_create());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->normal_threshold_sf->unit, unit_tag_SF());
    EXPECT_EQ(points_of(config->normal_threshold_sf->list), flat(8));  // 10 SPL - 2
    EXPECT_EQ(points_of(config->normal_ucl_sf->list), flat(100));      // 102 SPL - 2
    EXPECT_EQ(points_of(config->normal_dynamic_range), flat(92));
    EXPECT_EQ(config->threshold_spl, nullptr);
    EXPECT_EQ(config->bolt, nullptr);
    EXPECT_EQ(config->band_importance, nullptr);
    EXPECT_EQ(config->band_importance_max, 1.0);
    EXPECT_EQ(config->pta_spl, ENGINE_NO_LEVEL);
    EXPECT_EQ(config->speech_level, ENGINE_NO_LEVEL);
    EXPECT_EQ(config->client_type, 0);
    EXPECT_EQ(config->client_offset, 0.0);
    // Client type 0 counts as a child, so the level comes from the 48 dB spectrum and not from the
    // adult one of 50 dB.
    EXPECT_DOUBLE_EQ(config->conversation_level, overall_of(flat(48)));
    EXPECT_EQ(config->expansion_ratio, 4.0);
    EXPECT_EQ(config->ct_overall, ENGINE_NO_LEVEL);
    EXPECT_EQ(config->et_overall, ENGINE_NO_LEVEL);

    // Creation still succeeds without tables. The two references are then null, but the normal
    // range is an empty list, so its count and not its pointer tells whether there is data.
    kelvra_test::unload_store();
    Fitting_Config_Ptr bare(fitting_config_create());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->normal_threshold_sf, nullptr);
    EXPECT_EQ(bare->normal_ucl_sf, nullptr);
    ASSERT_NE(bare->normal_dynamic_range, nullptr);
    EXPECT_EQ(level_list_count(bare->normal_dynamic_range), 0u);
    EXPECT_EQ(bare->conversation_level, ENGINE_NO_LEVEL);
}

// The speech level is a quadratic in pta_spl held between 60 and 70. A pta of 20 gives 28.03 and
// is raised to 60, 100 gives 69.69 and passes unchanged, and 120 gives 73.50 and is lowered to 70.
TEST_F(FittingConfig, LoadAssessmentFillsTheClientData) {
    struct Case {
        double pta, speech_level;
    } cases[] = {
        {20, 60.0},                                                // the quadratic gives about 28
        {100, -0.0033043 * 100 * 100 + (0.9173589 * 100 + 11.0)},  // 69.69
        {120, 70.0},
    };
    for (const Case& c : cases) {
        Points ucl = four(c.pta + 15);
        // Here the UCL lies 5 dB under the threshold, so the plain difference would be -5. The
        // dynamic range is held at 1.0 instead, which matters because compression ratios divide by
        // it.
        ucl[1000] = c.pta - 5;  // at or below the threshold
        Assessment_Record_Ptr assessment = ear_canal_assessment(four(c.pta), &ucl);
        ASSERT_TRUE(assessment);
        Fitting_Config_Ptr config(fitting_config_create());
        ASSERT_EQ(fitting_config_load_assessment(config.get(), assessment.get()), STATUS_OK);
        ASSERT_NE(config->threshold_spl, nullptr);
        // The four measured points come back as the full set of frequencies, filled in between and
        // beyond them.
        EXPECT_EQ(points_of(config->threshold_spl->list), flat(c.pta)) << c.pta;
        EXPECT_EQ(points_of(config->threshold_spl_unsmoothed->list), flat(c.pta));
        EXPECT_EQ(config->threshold_hl->unit, unit_tag_HL());
        EXPECT_EQ(points_of(config->threshold_hl->list), flat(c.pta - 10));
        EXPECT_EQ(at(config->dynamic_range, 1000), 1.0);
        EXPECT_DOUBLE_EQ(at(config->dynamic_range, 4000), 15.0);
        // The BOLT is the UCL less 10. For a pta of 100 that is 115 - 10 = 105 at 4000 Hz and 95 -
        // 10 = 85 at 1000 Hz, so it follows the UCL as entered and not the range that was raised
        // to 1.0.
        EXPECT_DOUBLE_EQ(at(config->bolt, 4000), c.pta + 5);
        EXPECT_DOUBLE_EQ(at(config->bolt, 1000), c.pta - 15);
        EXPECT_EQ(config->pta_spl, c.pta);
        EXPECT_NEAR(config->speech_level, c.speech_level, 1e-12) << c.pta;
    }
}

// Loading is all or nothing: without a UCL even the measured thresholds stay out of the config.
// The status is still STATUS_OK, so a caller has to look at threshold_spl to learn whether client
// data arrived. STATUS_MISSING is kept for null arguments.
TEST_F(FittingConfig, AssessmentWithoutUclLeavesNoClientData) {
    kelvra_test::unload_store();  // nothing to predict a UCL from
    Assessment_Record_Ptr assessment = ear_canal_assessment(four(50), nullptr);
    ASSERT_TRUE(assessment);
    Fitting_Config_Ptr config(fitting_config_create());
    EXPECT_EQ(fitting_config_load_assessment(config.get(), assessment.get()), STATUS_OK);
    EXPECT_EQ(config->threshold_spl, nullptr);
    EXPECT_EQ(config->ucl_spl, nullptr);
    EXPECT_EQ(config->speech_level, ENGINE_NO_LEVEL);
    EXPECT_EQ(fitting_config_load_assessment(config.get(), nullptr), STATUS_MISSING);
    EXPECT_EQ(fitting_config_load_assessment(nullptr, assessment.get()), STATUS_MISSING);
}

TEST_F(FittingConfig, ClientAndProgram) {
    Fitting_Config_Ptr config(fitting_config_create());
    // Setting the client also recomputes the conversation level, here from the 48 dB child
    // spectrum to the adult one of 50 dB.
    ASSERT_EQ(fitting_config_set_client(config.get(), value_of(Client_Type::ADULT)), STATUS_OK);
    EXPECT_EQ(config->client_offset, 20.0);
    EXPECT_DOUBLE_EQ(config->conversation_level, overall_of(flat(50)));
    // The unknown type is stored as given, yet the offset and the spectrum are those of a child.
    fitting_config_set_client(config.get(), 5);  // anything but adult is a child
    EXPECT_EQ(config->client_type, 5);
    EXPECT_EQ(config->client_offset, 0.0);
    EXPECT_DOUBLE_EQ(config->conversation_level, overall_of(flat(48)));

    // The importance list and its maximum change together: the table with 0.5 for the
    // speech-weighted program, null with 1.0 otherwise. Updating one without the other would scale
    // the weights wrongly.
    ASSERT_EQ(fitting_config_set_program(config.get(), value_of(Program_Type::SPEECH_WEIGHTED)),
              STATUS_OK);
    ASSERT_NE(config->band_importance, nullptr);
    EXPECT_EQ(config->band_importance_max, 0.5);
    fitting_config_set_program(config.get(), value_of(Program_Type::STANDARD));
    EXPECT_EQ(config->band_importance, nullptr);
    EXPECT_EQ(config->band_importance_max, 1.0);

    kelvra_test::unload_store();  // no band-importance table: standard behaviour
    fitting_config_set_program(config.get(), value_of(Program_Type::SPEECH_WEIGHTED));
    EXPECT_EQ(config->band_importance, nullptr);
    EXPECT_EQ(config->band_importance_max, 1.0);
    // The level is looked up again on this call, so without tables the earlier child level is
    // replaced by ENGINE_NO_LEVEL and not kept as a stale value.
    fitting_config_set_client(config.get(), value_of(Client_Type::ADULT));
    EXPECT_EQ(config->conversation_level, ENGINE_NO_LEVEL);

    EXPECT_EQ(fitting_config_set_client(nullptr, 1), STATUS_MISSING);
    EXPECT_EQ(fitting_config_set_program(nullptr, 1), STATUS_MISSING);
}

// The ct and et overrides follow the same rules, so one body runs for both through function
// pointers and pointers to members. In each pair the list and the overall level exclude each
// other: setting one clears the other.
TEST_F(FittingConfig, ThresholdOverridesClearEachOther) {
    struct Override {
        Status (*set_list)(Fitting_Config*, const Level_List*);
        Status (*set_overall)(Fitting_Config*, double);
        Level_List* Fitting_Config::*list;
        double Fitting_Config::*overall;
    } overrides[] = {
        {fitting_config_set_ct_list, fitting_config_set_ct_overall, &Fitting_Config::ct_list,
         &Fitting_Config::ct_overall},
        {fitting_config_set_et_list, fitting_config_set_et_overall, &Fitting_Config::et_list,
         &Fitting_Config::et_overall},
    };
    for (const Override& o : overrides) {
        Fitting_Config_Ptr config(fitting_config_create());
        ASSERT_EQ(o.set_overall(config.get(), 55), STATUS_OK);
        EXPECT_EQ((*config).*o.overall, 55.0);
        EXPECT_EQ((*config).*o.list, nullptr);

        Level_List_Ptr two(make_list({{500, 40}, {2000, 60}}));
        ASSERT_EQ(o.set_list(config.get(), two.get()), STATUS_OK);
        EXPECT_EQ((*config).*o.overall, ENGINE_NO_LEVEL);
        ASSERT_NE((*config).*o.list, nullptr);
        EXPECT_EQ(level_list_count((*config).*o.list), 21u);  // interpolated
        // Interpolation runs along log frequency. 1000 Hz is one octave into the two octaves from
        // 500 to 2000, hence halfway from 40 to 60; a scale linear in Hz would give about 46.7.
        EXPECT_DOUBLE_EQ(at((*config).*o.list, 1000), 50.0);

        // A single point leaves nothing to interpolate between, so it is stored alone and not
        // spread over the other frequencies.
        Level_List_Ptr one(make_list({{1000, 45}}));
        o.set_list(config.get(), one.get());
        EXPECT_EQ(points_of((*config).*o.list), (Points{{1000, 45}}));  // kept as given

        // The overall level drops the stored list again. The null list that follows is rejected
        // with STATUS_MISSING, so null is not a way to clear an override.
        o.set_overall(config.get(), 60);
        EXPECT_EQ((*config).*o.list, nullptr);
        EXPECT_EQ(o.set_list(config.get(), nullptr), STATUS_MISSING);
        EXPECT_EQ(o.set_list(nullptr, one.get()), STATUS_MISSING);
        EXPECT_EQ(o.set_overall(nullptr, 1), STATUS_MISSING);
    }
}

// The config holds a ratio of 4.0 from the start, but the accessor reports 1.0, meaning no
// expansion, until the caller sets an expansion threshold. A compression threshold alone does not
// switch it on, while an et level or an et list does.
TEST_F(FittingConfig, ExpansionRatioAppliesOnlyWithACallerExpansionThreshold) {
    Fitting_Config_Ptr config(fitting_config_create());
    EXPECT_EQ(fitting_config_expansion_ratio(config.get()), 1.0);
    fitting_config_set_ct_overall(config.get(), 50);
    EXPECT_EQ(fitting_config_expansion_ratio(config.get()), 1.0);
    fitting_config_set_et_overall(config.get(), 40);
    EXPECT_EQ(fitting_config_expansion_ratio(config.get()), 4.0);
    Level_List_Ptr list(make_list({{1000, 40}}));
    fitting_config_set_et_list(config.get(), list.get());
    EXPECT_EQ(fitting_config_expansion_ratio(config.get()), 4.0);
    EXPECT_EQ(fitting_config_expansion_ratio(nullptr), 1.0);
}

// Fills nearly every kind of field first, so that a copy which shared or skipped one would show up
// in the comparisons below.
TEST_F(FittingConfig, CopyIsDeepAndAccessorsReadTheRecord) {
    Points ucl = four(90);
    Assessment_Record_Ptr assessment = ear_canal_assessment(four(50), &ucl);
    Fitting_Config_Ptr config(fitting_config_create());
    fitting_config_load_assessment(config.get(), assessment.get());
    fitting_config_set_client(config.get(), value_of(Client_Type::ADULT));
    fitting_config_set_program(config.get(), value_of(Program_Type::SPEECH_WEIGHTED));
    Level_List_Ptr et(make_list({{500, 30}, {4000, 40}}));
    fitting_config_set_et_list(config.get(), et.get());
    fitting_config_set_ct_overall(config.get(), 58);

    Fitting_Config_Ptr copy(fitting_config_copy(config.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->bolt, config->bolt);
    EXPECT_NE(copy->threshold_spl->list, config->threshold_spl->list);
    // Changing the source after the copy shows that the lists are separate: the copy keeps its
    // BOLT of 90 - 10 = 80 while the source drops to 30.
    level_list_add_offset(config->bolt, -50);
    level_list_add_offset(config->et_list, -50);
    EXPECT_EQ(points_of(copy->bolt), flat(80));
    EXPECT_EQ(at(copy->et_list, 500), 30.0);
    EXPECT_EQ(points_of(copy->threshold_spl->list), points_of(config->threshold_spl->list));
    EXPECT_EQ(points_of(copy->band_importance), points_of(config->band_importance));
    EXPECT_EQ(copy->client_type, 1);
    EXPECT_EQ(copy->client_offset, 20.0);
    EXPECT_EQ(copy->ct_overall, 58.0);
    EXPECT_EQ(copy->speech_level, config->speech_level);
    EXPECT_EQ(copy->band_importance_max, 0.5);

    // This accessor returns a new list that the caller must free. fitting_config_ucl_spl, by
    // contrast, hands out the config's own pointer, which must not be freed and lasts only as long
    // as the config.
    Level_List_Ptr bolt(fitting_config_bolt(copy.get()));
    EXPECT_EQ(points_of(bolt.get()), flat(80));
    EXPECT_NE(bolt.get(), copy->bolt);
    EXPECT_EQ(fitting_config_ucl_spl(copy.get()), copy->ucl_spl);
    EXPECT_EQ(fitting_config_client_type(copy.get()), 1);
    EXPECT_EQ(fitting_config_client_type(nullptr), 0);
    EXPECT_EQ(fitting_config_bolt(nullptr), nullptr);
    EXPECT_EQ(fitting_config_copy(nullptr), nullptr);
    fitting_config_free(nullptr);
}

TEST_F(FittingConfig, AllocationFailure) {
    {
        kelvra_test::FailAfter fail(0);
        EXPECT_EQ(fitting_config_create(), nullptr);
    }
    Points ucl = four(90);
    Assessment_Record_Ptr assessment = ear_canal_assessment(four(50), &ucl);
    // A trial run counts the allocations of the whole sequence. The loop below repeats the same
    // calls, so a step added to one must be added to the other or some failure points go untested.
    // The assessment is built outside both, which keeps its allocations out of the count.
    const long total = kelvra_test::count_allocations([&] {
        Fitting_Config_Ptr config(fitting_config_create());
        fitting_config_load_assessment(config.get(), assessment.get());
        fitting_config_set_program(config.get(), value_of(Program_Type::SPEECH_WEIGHTED));
        Fitting_Config_Ptr copy(fitting_config_copy(config.get()));
    });
    for (long n = 0; n < total; ++n) {
        kelvra_test::FailAfter fail(n);
        Fitting_Config_Ptr config(fitting_config_create());
        // Failures during creation give null, and there is nothing further to check for that n.
        if (!config) continue;
        // A failed allocation is not reported through the status; it can only show in fields left
        // null.
        EXPECT_EQ(fitting_config_load_assessment(config.get(), assessment.get()), STATUS_OK);
        EXPECT_EQ(fitting_config_set_program(config.get(), value_of(Program_Type::SPEECH_WEIGHTED)),
                  STATUS_OK);
        Fitting_Config_Ptr copy(fitting_config_copy(config.get()));
        if (copy) {
            // A copy is either refused as a whole or faithful: it must not come back without a
            // BOLT that the source has.
            EXPECT_EQ(copy->bolt == nullptr, config->bolt == nullptr);
        }
    }
}
