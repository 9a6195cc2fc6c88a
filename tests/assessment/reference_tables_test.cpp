// Conversions that read the average-adult tables, the earphone reference and
// the UCL coefficients, from a small data file made for the case.
#include <gtest/gtest.h>

#include "assessment/assessment_record.h"
#include "assessment/audiogram_record.h"
#include "assessment/hl_to_spl.h"
#include "lists.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"
#include "transforms/typed_record.h"

namespace {

using namespace kelvra;
using assessment_test::as_map;
using assessment_test::levels;
using assessment_test::unit_levels;
using Map = std::map<std::uint16_t, double>;

// Neither this table nor k_sf0 has 3000 Hz, and only this one has 250 Hz. The cases below use
// those gaps to show that a frequency without a table entry is dropped.
const kelvra_test::Table k_hl_respl{
    "Tarvik5_Matrix_HL_RESPL", {{250, 15.0}, {500, 10.0}, {1000, 8.0}, {2000, 12.0}, {4000, 14.0}}};
const kelvra_test::Table k_sf0{"Tarvik5_Matrix_SFt0",
                               {{500, 2.0}, {1000, 3.0}, {2000, 4.0}, {4000, 5.0}}};

class ReferenceTables : public ::testing::Test {
  protected:
    // Unloads first so that a second load in the same test replaces the first set; that is how a
    // case makes one table go missing. It returns void because ASSERT_TRUE can only be used in a
    // void function.
    void load(std::vector<kelvra_test::Table> tables) {
        kelvra_test::unload_store();
        ASSERT_TRUE(kelvra_test::load_tables(tables));
    }
    void TearDown() override { kelvra_test::unload_store(); }
};

TEST_F(ReferenceTables, SplToHlSubtractsTheAdultTableAndDropsWhatItLacks) {
    load({k_hl_respl});
    auto list = unit_levels(unit_tag_reSPL(),
                            {{500, 40.0}, {750, 45.0}, {1000, 50.0}, {3000, 60.0}, {4000, 70.0}});
    {
        kelvra_test::FailAfter fail(0);  // worked out on the stack: no memory needed
        ASSERT_EQ(spl_to_hl(list.get()), STATUS_OK);
    }
    EXPECT_EQ(list->unit, unit_tag_HL());
    EXPECT_EQ(as_map(list.get()), (Map{{500, 30.0}, {1000, 42.0}, {4000, 56.0}}));

    load({k_sf0});  // the adult table missing: empty, still reSPL
    auto again = unit_levels(unit_tag_reSPL(), {{500, 40.0}});
    EXPECT_EQ(spl_to_hl(again.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(again->unit, unit_tag_reSPL());
    EXPECT_EQ(level_list_count(again->list), 0u);
}

TEST_F(ReferenceTables, SoundFieldAndNormalHearing) {
    load({k_hl_respl,
          k_sf0,
          {"UL_Constant", {{500, 50.0}, {1000, 50.0}, {2000, 50.0}, {4000, 50.0}}},
          {"UL_Coeff1", {{500, 0.5}, {1000, 0.5}, {2000, 0.5}, {4000, 0.5}}},
          {"UL_Coeff2", {{500, 0.0}, {1000, 0.01}, {2000, 0.0}, {4000, 0.0}}}});
    auto spl = unit_levels(unit_tag_reSPL(), {{250, 30.0}, {1000, 40.0}});
    Unit_Level_List_Ptr sf(spl_to_sound_field(spl.get()));
    ASSERT_TRUE(sf);
    EXPECT_EQ(sf->unit, unit_tag_SF());
    // 40 - 3 = 37 at 1000 Hz; 250 Hz goes because k_sf0 has no entry for it.
    EXPECT_EQ(as_map(sf.get()), (Map{{1000, 37.0}}));
    auto hl = unit_levels(unit_tag_HL(), {{1000, 40.0}});
    // Only a null result is accepted for HL input. The temporary pointer takes ownership, so an
    // unexpected list would still be freed.
    EXPECT_EQ(Unit_Level_List_Ptr(spl_to_sound_field(hl.get())), nullptr);

    Unit_Level_List_Ptr threshold(normal_threshold_sound_field());
    ASSERT_TRUE(threshold);
    // Adult table minus sound-field table: 10 - 2, 8 - 3, 12 - 4 and 14 - 5. The adult 250 Hz
    // entry has no partner and drops out.
    EXPECT_EQ(as_map(threshold.get()), (Map{{500, 8.0}, {1000, 5.0}, {2000, 8.0}, {4000, 9.0}}));

    // Predicted from the adult table (8 dB at 1000 Hz: 0.01*64 + 0.5*8 + 50),
    // re-gridded, then taken to sound field.
    Unit_Level_List_Ptr ucl(normal_ucl_sound_field());
    ASSERT_TRUE(ucl);
    EXPECT_EQ(ucl->unit, unit_tag_SF());
    double level = 0.0;
    ASSERT_EQ(level_list_get(ucl->list, 1000, &level), STATUS_OK);
    EXPECT_NEAR(level, 54.64 - 3.0, 1e-9);
    // Re-gridding fills in further frequencies, but the step to sound field keeps just the four
    // that k_sf0 holds.
    EXPECT_EQ(level_list_count(ucl->list), 4u);

    load({k_hl_respl});  // no sound-field table
    EXPECT_EQ(Unit_Level_List_Ptr(normal_threshold_sound_field()), nullptr);
    EXPECT_EQ(Unit_Level_List_Ptr(normal_ucl_sound_field()), nullptr);
    load({k_sf0});  // no adult table
    // The normal threshold needs both tables, so it is tried with each one missing in turn.
    EXPECT_EQ(Unit_Level_List_Ptr(normal_threshold_sound_field()), nullptr);
}

// The normal threshold and UCL in the sound field are worked out once per
// loaded file and kept: later calls give the same levels, and a file loaded
// after them gives its own (here the adult table 6 dB higher everywhere).
TEST_F(ReferenceTables, NormalHearingKeptPerLoadedFile) {
    const kelvra_test::Table ucl_constant{"UL_Constant", {{1000, 50.0}, {2000, 50.0}}};
    const kelvra_test::Table ucl_slope{"UL_Coeff1", {{1000, 0.5}, {2000, 0.5}}};
    const kelvra_test::Table ucl_square{"UL_Coeff2", {{1000, 0.0}, {2000, 0.0}}};
    load({{"Tarvik5_Matrix_HL_RESPL", {{1000, 8.0}, {2000, 12.0}}},
          k_sf0,
          ucl_constant,
          ucl_slope,
          ucl_square});
    for (int call = 0; call < 3; ++call) {
        Unit_Level_List_Ptr threshold(normal_threshold_sound_field());
        Unit_Level_List_Ptr ucl(normal_ucl_sound_field());
        ASSERT_TRUE(threshold && ucl);
        EXPECT_EQ(threshold->unit, unit_tag_SF());
        EXPECT_EQ(ucl->unit, unit_tag_SF());
        EXPECT_EQ(as_map(threshold.get()), (Map{{1000, 5.0}, {2000, 8.0}})) << "call " << call;
        // UCL 0.5 * 8 + 50 = 54 and 0.5 * 12 + 50 = 56 dB SPL, held flat
        // beyond 1000 and 2000 Hz, less the sound-field table
        EXPECT_EQ(as_map(ucl.get()), (Map{{500, 52.0}, {1000, 51.0}, {2000, 52.0}, {4000, 51.0}}))
            << "call " << call;
    }
    // A list lent by the store reads the file it was kept from, also while
    // another file is loaded; a list lent after the load reads the new one,
    // worked out for the first lend and kept for the next.
    const Normal_Sound_Field lent(Derived_List::NORMAL_UCL_SOUND_FIELD);
    ASSERT_NE(lent.get(), nullptr);
    ASSERT_TRUE(kelvra_test::load_tables({{"Tarvik5_Matrix_HL_RESPL", {{1000, 14.0}, {2000, 18.0}}},
                                          k_sf0,
                                          ucl_constant,
                                          ucl_slope,
                                          ucl_square}));
    EXPECT_EQ(as_map(lent.get()), (Map{{500, 52.0}, {1000, 51.0}, {2000, 52.0}, {4000, 51.0}}));
    for (int call = 0; call < 2; ++call) {
        const Normal_Sound_Field threshold(Derived_List::NORMAL_THRESHOLD_SOUND_FIELD);
        const Normal_Sound_Field ucl(Derived_List::NORMAL_UCL_SOUND_FIELD);
        EXPECT_EQ(as_map(threshold.get()), (Map{{1000, 11.0}, {2000, 14.0}})) << "call " << call;
        EXPECT_EQ(as_map(ucl.get()), (Map{{500, 55.0}, {1000, 54.0}, {2000, 55.0}, {4000, 54.0}}))
            << "call " << call;
    }
    Unit_Level_List_Ptr threshold(normal_threshold_sound_field());
    Unit_Level_List_Ptr ucl(normal_ucl_sound_field());
    ASSERT_TRUE(threshold && ucl);
    EXPECT_EQ(as_map(threshold.get()), (Map{{1000, 11.0}, {2000, 14.0}}));
    EXPECT_EQ(as_map(ucl.get()), (Map{{500, 55.0}, {1000, 54.0}, {2000, 55.0}, {4000, 54.0}}));
}

// nHL thresholds become eHL by the correction the caller gave in the second
// list, then ear-canal SPL through the RECD; the third list plays no part.
TEST_F(ReferenceTables, AbrUsesTheCallersCorrection) {
    load({{"RE_TO_SPL_ER3", {{500, 1.0}, {1000, 2.0}}},
          {"nHL_to_eHL", {{500, 20.0}, {1000, 20.0}}}});
    auto thresholds = unit_levels(unit_tag_nHL(), {{500, 50.0}, {1000, 60.0}});
    auto correction = unit_levels(unit_tag_NONE(), {{1000, 10.0}});
    auto third = unit_levels(unit_tag_HL(), {{500, 99.0}, {1000, 99.0}});
    Assessment_Record_Ptr record(assessment_create(0, Transducer::ABR_FOAMTIP, thresholds.get(),
                                                   correction.get(), third.get()));
    ASSERT_TRUE(record);
    auto recd = levels({{500, 3.0}, {1000, 4.0}});
    assessment_define_transform(record.get(), recd.get(), Transform_Type::RECD,
                                Procedure{1});  // HA1 foam tip
    ASSERT_EQ(assessment_attach_transform(record.get()), STATUS_OK);
    Unit_Level_List_Ptr spl(audiogram_threshold_spl(record->audiogram));
    EXPECT_EQ(as_map(spl.get()), (Map{{1000, 60.0 + 2.0 + 4.0 - 10.0}}));
}

// Predictions for the assessment use the age stored when it was defined.
TEST_F(ReferenceTables, PredictionsUseTheAssessmentsAge) {
    load({{"RETSPL_LS0", {{1000, 10.0}}},
          {"_1_3_Band_SFt0_Newborn", {{1000, 9.0}}},
          {"_1_3_Band_SFt0_Adult", {{1000, 2.0}}}});
    auto thresholds = unit_levels(unit_tag_SF(), {{1000, 30.0}});
    for (const auto& c : {std::pair<std::uint16_t, double>{1, 49.0}, {300, 42.0}}) {
        Assessment_Record_Ptr record(assessment_create(c.first, Transducer::SOUNDFIELD_0,
                                                       thresholds.get(), nullptr, nullptr));
        assessment_attach_transform(record.get());
        Unit_Level_List_Ptr spl(audiogram_threshold_spl(record->audiogram));
        EXPECT_EQ(as_map(spl.get()), (Map{{1000, c.second}})) << c.first;
    }
}

}  // namespace
