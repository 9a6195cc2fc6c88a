/*
 * Checks how an assessment record is built from a transducer and threshold lists, and how it comes
 * by the transform its audiogram converts through. A transform may be defined on the record, is
 * then selected if it fits the transducer, and reaches the audiogram only by an attach, so the
 * tests call these steps in that order. Ownership is checked from both sides: lists that are
 * copied and lists that are handed over. The last tests cut allocations short to see that a
 * failure gives none or leaves the old state.
 */
#include "assessment/assessment_record.h"

#include <gtest/gtest.h>

#include <cmath>

#include "assessment/audiogram_record.h"
#include "assessment/hl_to_spl.h"
#include "lists.h"
#include "support/alloc_failure.h"
#include "transforms/recd.h"
#include "transforms/reug.h"

namespace {

using namespace kelvra;
using assessment_test::as_map;
using assessment_test::levels;
using assessment_test::unit_levels;

using Record_Ptr = Assessment_Record_Ptr;

// Builds a record with two thresholds and neither UCL nor bone levels. The list starts in HL,
// which create refuses for EAR_CANAL_SPL, so for that transducer the unit is changed to reSPL
// before the call; the levels stay 40 and 50.
Record_Ptr make_assessment(Transducer transducer, std::uint16_t age = 300) {
    auto thresholds = unit_levels(unit_tag_HL(), {{500, 40.0}, {1000, 50.0}});
    if (transducer == Transducer::EAR_CANAL_SPL)
        unit_level_list_set_unit(thresholds.get(), unit_tag_reSPL());
    return Record_Ptr(assessment_create(age, transducer, thresholds.get(), nullptr, nullptr));
}

// The tag starts null, so if the call writes nothing the caller compares against null and not
// against an unset value.
Tag coupling_of(const Typed_Record* recd) {
    Tag t = nullptr;
    recd_coupling(recd, &t);
    return t;
}

Tag azimuth_of(const Typed_Record* reug) {
    Tag t = nullptr;
    reug_azimuth(reug, &t);
    return t;
}

// Which audiogram and which transform each transducer gets, with nothing defined.
TEST(AssessmentRecord, EveryTransducerGetsItsAudiogramAndTransform) {
    // One expectation per transducer number. The number is kept raw so that it can also be traced
    // and compared with value_of.
    struct Case {
        std::uint32_t transducer;
        Tag audiogram;
        Tag transform;  // null: no transform
        Tag detail;     // coupling of a RECD, azimuth of a REUG
    };
    // The detail is null for the REDD and for transducer 8, where neither the coupling nor the
    // azimuth check below applies.
    const Case cases[] = {
        {0, type_tag_HL(), type_tag_RECD(), coupling_tag_FOAMTIP()},
        {1, type_tag_HL(), type_tag_RECD(), coupling_tag_EARMOLD()},
        {2, type_tag_ABR(), type_tag_RECD(), coupling_tag_FOAMTIP()},
        {3, type_tag_ABR(), type_tag_RECD(), coupling_tag_EARMOLD()},
        {4, type_tag_HL(), type_tag_REDD(), nullptr},
        {5, type_tag_HL(), type_tag_REUG(), azimuth_tag_0()},
        {6, type_tag_HL(), type_tag_REUG(), azimuth_tag_45()},
        {7, type_tag_HL(), type_tag_REUG(), azimuth_tag_90()},
        {8, type_tag_HL(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transducer);
        Record_Ptr record = make_assessment(Transducer{c.transducer}, 42);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->age, 42);
        EXPECT_EQ(value_of(record->transducer), c.transducer);
        EXPECT_EQ(typed_record_type(record->audiogram), c.audiogram);
        // All four slots are empty, so whatever is selected below comes from the transducer and
        // the age, not from a transform defined on the record.
        EXPECT_EQ(record->recd, nullptr);
        EXPECT_EQ(record->redd, nullptr);
        EXPECT_EQ(record->reug, nullptr);
        EXPECT_EQ(record->aid_recd, nullptr);

        // The selected transform is owned here and released at the end of the round. For
        // transducer 8 it is null, and typed_record_type turns that into the null tag the case
        // expects.
        Typed_Record_Ptr chosen(assessment_select_transform(record.get()));
        EXPECT_EQ(typed_record_type(chosen.get()), c.transform);
        if (c.transform == type_tag_RECD()) {
            EXPECT_EQ(coupling_of(chosen.get()), c.detail);
        }
        if (c.transform == type_tag_REUG()) {
            EXPECT_EQ(azimuth_of(chosen.get()), c.detail);
        }
        // With nothing to select, as for transducer 8, the attach reports STATUS_NOT_POSSIBLE
        // instead of passing as a success.
        EXPECT_EQ(assessment_attach_transform(record.get()),
                  c.transform != nullptr ? STATUS_OK : STATUS_NOT_POSSIBLE);
    }
}

TEST(AssessmentRecord, CreateRefusesWhatCannotBeAnAssessment) {
    auto hl = unit_levels(unit_tag_HL(), {{1000, 40.0}});
    // Thresholds are required: a UCL and bone levels alone do not make an assessment.
    EXPECT_EQ(assessment_create(0, Transducer::INSERT_FOAMTIP, nullptr, hl.get(), hl.get()),
              nullptr);
    // Transducers run from 0 to 8 in the table above, so 9 is the first number past the end.
    EXPECT_EQ(assessment_create(0, Transducer{9}, hl.get(), nullptr, nullptr), nullptr);
    // Ear-canal SPL thresholds must not be labelled HL; the same call succeeds with reSPL in the
    // next test.
    EXPECT_EQ(assessment_create(0, Transducer::EAR_CANAL_SPL, hl.get(), nullptr, nullptr), nullptr);
    assessment_free(nullptr);
}

TEST(AssessmentRecord, KeepsCopiesOfTheCallersLists) {
    auto thresholds = unit_levels(unit_tag_reSPL(), {{1000, 40.0}});
    auto ucl = unit_levels(unit_tag_reSPL(), {{1000, 100.0}});
    Record_Ptr record(
        assessment_create(0, Transducer::EAR_CANAL_SPL, thresholds.get(), ucl.get(), nullptr));
    ASSERT_TRUE(record);
    // The caller's lists change after the record is made. Had the record kept the pointers, the
    // thresholds would read 10 and the UCL 20 instead of 40 and 100.
    level_list_set(thresholds->list, 1000, 10.0);
    level_list_set(ucl->list, 1000, 20.0);
    Unit_Level_List_Ptr kept(audiogram_thresholds(record->audiogram));
    Unit_Level_List_Ptr kept_ucl(audiogram_ucl(record->audiogram));
    EXPECT_EQ(as_map(kept.get()), (std::map<std::uint16_t, double>{{1000, 40.0}}));
    EXPECT_EQ(as_map(kept_ucl.get()), (std::map<std::uint16_t, double>{{1000, 100.0}}));
}

TEST(AssessmentRecord, DefineTransformStatuses) {
    Record_Ptr record = make_assessment(Transducer::INSERT_FOAMTIP);
    auto values = levels({{1000, 5.0}});
    // A null record and a null list are both reported as missing, before any question of type
    // arises.
    EXPECT_EQ(
        assessment_define_transform(nullptr, values.get(), Transform_Type::RECD, Procedure{0}),
        STATUS_MISSING);
    EXPECT_EQ(
        assessment_define_transform(record.get(), nullptr, Transform_Type::RECD, Procedure{0}),
        STATUS_MISSING);
    // Types 0 to 3 are accepted in the loop below, so 4 is the first that is refused, and the
    // refusal must leave the RECD slot empty.
    EXPECT_EQ(assessment_define_transform(record.get(), values.get(), Transform_Type{4},
                                          Procedure::DEFAULT),
              STATUS_NOT_POSSIBLE);
    EXPECT_EQ(record->recd, nullptr);
    // The four types fill four separate slots of the same record, so defining one does not
    // displace another; the checks after the loop find all of them set.
    for (std::uint32_t type = 0; type <= 3; ++type) {
        EXPECT_EQ(assessment_define_transform(record.get(), values.get(), Transform_Type{type},
                                              Procedure::DEFAULT),
                  STATUS_OK);
    }
    EXPECT_NE(record->recd, nullptr);
    EXPECT_NE(record->redd, nullptr);
    EXPECT_NE(record->reug, nullptr);
    EXPECT_NE(record->aid_recd, nullptr);
}

TEST(AssessmentRecord, ProcedureTableGivesCouplingCouplerAndAzimuth) {
    struct Row {
        Tag coupling, coupler, azimuth;
    };
    // The row index is the procedure number. Procedure 4, for example, gives an earmold, the HA2
    // coupler and azimuth 0, while procedure 7 gives a foam tip, HA1 and azimuth 90. Each
    // procedure answers all three questions, even those that do not matter to the transform being
    // defined.
    const Row rows[] = {
        {coupling_tag_FOAMTIP(), coupler_tag_HA1(), azimuth_tag_0()},
        {coupling_tag_FOAMTIP(), coupler_tag_HA1(), azimuth_tag_0()},
        {coupling_tag_FOAMTIP(), coupler_tag_HA2(), azimuth_tag_0()},
        {coupling_tag_EARMOLD(), coupler_tag_HA1(), azimuth_tag_0()},
        {coupling_tag_EARMOLD(), coupler_tag_HA2(), azimuth_tag_0()},
        {coupling_tag_FOAMTIP(), coupler_tag_HA1(), azimuth_tag_0()},
        {coupling_tag_FOAMTIP(), coupler_tag_HA1(), azimuth_tag_45()},
        {coupling_tag_FOAMTIP(), coupler_tag_HA1(), azimuth_tag_90()},
        {coupling_tag_FOAMTIP(), coupler_tag_HA1(), azimuth_tag_0()},  // outside the table
    };
    // The loop goes one past the last procedure: 8 must give the same answers as procedure 0.
    for (std::uint32_t p = 0; p < 9; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(procedure_coupling(Procedure{p}), rows[p].coupling);
        EXPECT_EQ(procedure_coupler(Procedure{p}), rows[p].coupler);
        EXPECT_EQ(procedure_azimuth(Procedure{p}), rows[p].azimuth);
    }
}

// The levels of a list at a few frequencies (NAN where absent) and its size.
std::pair<std::map<std::uint16_t, double>, std::size_t> sampled(const Level_List* list) {
    std::map<std::uint16_t, double> out;
    for (std::uint16_t f : {200, 500, 1000, 8000}) {
        // NAN is unequal even to itself, so a list that lacks one of these frequencies cannot
        // compare equal to an expected result.
        double level = NAN;
        level_list_get(list, f, &level);
        out[f] = level;
    }
    return {out, level_list_count(list)};
}

// A defined transform is used only when it fits the transducer; a measured
// one is applied over every frequency, held flat beyond its ends.
TEST(AssessmentRecord, MeasuredTransformUsedOnlyWhenItFits) {
    // Two levels are given and 21 are expected back. Below 500 the level stays 7, so 200 reads 7,
    // and above 1000 it stays 9, so 8000 reads 9.
    const auto measured = levels({{500, 7.0}, {1000, 9.0}});
    const std::pair<std::map<std::uint16_t, double>, std::size_t> expected{
        {{200, 7.0}, {500, 7.0}, {1000, 9.0}, {8000, 9.0}}, 21};
    struct Case {
        const char* name;
        Transducer transducer;
        Transform_Type type;
        Procedure procedure;
        bool measured_used;
    };
    // Whether a transform fits depends on its type and on what the procedure table gives.
    // Procedure 4 is an earmold, which suits transducer 1 but not the foam tip of transducer 0.
    // Procedure 7 differs from the default only in azimuth, which a RECD does not use, so its foam
    // tip suits transducer 2. The aid RECD has the right coupling for transducer 1 but sits in its
    // own slot, which the selection does not read.
    const Case cases[] = {
        {"earmold insert, HA2 earmold RECD", Transducer{1}, Transform_Type::RECD, Procedure{4},
         true},
        {"foam-tip insert, earmold RECD", Transducer{0}, Transform_Type::RECD, Procedure{4}, false},
        {"foam-tip ABR, azimuth-90 RECD is foam tip", Transducer{2}, Transform_Type::RECD,
         Procedure{7}, true},
        {"earmold insert, aid RECD only", Transducer{1}, Transform_Type::AID_RECD, Procedure{3},
         false},
        {"headphone, REDD", Transducer{4}, Transform_Type::REDD, Procedure{0}, true},
        {"0-degree field, REUG at 0", Transducer{5}, Transform_Type::REUG, Procedure{5}, true},
        {"45-degree field, REUG at 0", Transducer{6}, Transform_Type::REUG, Procedure{5}, false},
        {"90-degree field, REUG at 90", Transducer{7}, Transform_Type::REUG, Procedure{7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record_Ptr record = make_assessment(c.transducer);
        // Defining succeeds even when the transform does not fit; the mismatch shows only in what
        // is selected afterwards.
        ASSERT_EQ(assessment_define_transform(record.get(), measured.get(), c.type, c.procedure),
                  STATUS_OK);
        Typed_Record_Ptr chosen(assessment_select_transform(record.get()));
        // A transform that does not fit is passed over, yet the selection still gives one.
        ASSERT_TRUE(chosen);
        // A measured RECD keeps the coupler of its procedure: HA2 for 4, HA1 otherwise.
        Level_List_Ptr values(c.type == Transform_Type::REDD || c.type == Transform_Type::REUG
                                  ? transform_values(chosen.get())
                              : c.procedure == Procedure::HA2_EARMOLD ? recd_ha2(chosen.get())
                                                                      : recd_ha1(chosen.get()));
        // The flag is compared with the outcome, so the test fails both when a fitting transform
        // is ignored and when an unfitting one is used.
        EXPECT_EQ(sampled(values.get()) == expected, c.measured_used);
        // The REUG defined at azimuth 0 was refused for this transducer, so the one given in its
        // place must carry 45 degrees.
        if (c.transducer == Transducer::SOUNDFIELD_45) {
            EXPECT_EQ(azimuth_of(chosen.get()), azimuth_tag_45());
        }
        // Likewise the earmold RECD must give way to one with a foam tip.
        if (c.transducer == Transducer::INSERT_FOAMTIP) {
            EXPECT_EQ(coupling_of(chosen.get()), coupling_tag_FOAMTIP());
        }
    }
}

TEST(AssessmentRecord, SecondDefinitionOfATypeReplacesTheFirst) {
    Record_Ptr record = make_assessment(Transducer::HEADPHONE);
    auto first = levels({{1000, 5.0}});
    auto second = levels({{1000, 7.0}, {2000, 8.0}});
    // Both definitions go into the REDD slot before anything is selected.
    assessment_define_transform(record.get(), first.get(), Transform_Type::REDD, Procedure{0});
    assessment_define_transform(record.get(), second.get(), Transform_Type::REDD, Procedure{0});
    Typed_Record_Ptr chosen(assessment_select_transform(record.get()));
    Level_List_Ptr values(transform_values(chosen.get()));
    // These levels come from the second list alone: 7 is held below 1000 and 8 above 2000. Had the
    // first definition stayed, all four would be 5.
    const std::pair<std::map<std::uint16_t, double>, std::size_t> expected{
        {{200, 7.0}, {500, 7.0}, {1000, 7.0}, {8000, 8.0}}, 21};
    EXPECT_EQ(sampled(values.get()), expected);
}

// The attach hands the audiogram a private copy: a transform defined later
// counts from the next attach, and conversions fail before any attach.
TEST(AssessmentRecord, AttachGivesTheAudiogramTheChosenTransform) {
    auto thresholds = unit_levels(unit_tag_HL(), {{500, 40.0}, {1000, 50.0}});
    Record_Ptr record(
        assessment_create(0, Transducer::HEADPHONE, thresholds.get(), nullptr, nullptr));
    ASSERT_TRUE(record);
    // No attach has happened yet, so the HL thresholds have nothing to convert through and the
    // result is null.
    EXPECT_EQ(Unit_Level_List_Ptr(audiogram_threshold_spl(record->audiogram)), nullptr);

    auto redd = levels({{500, 5.0}, {1000, 6.0}});
    assessment_define_transform(record.get(), redd.get(), Transform_Type::REDD, Procedure{0});
    ASSERT_EQ(assessment_attach_transform(record.get()), STATUS_OK);
    // Zeros make a shared transform visible: if the audiogram read the new definition, the SPL
    // would stay at 40 and 50.
    auto newer = levels({{500, 0.0}, {1000, 0.0}});
    assessment_define_transform(record.get(), newer.get(), Transform_Type::REDD, Procedure{0});

    Unit_Level_List_Ptr spl(audiogram_threshold_spl(record->audiogram));
    ASSERT_TRUE(spl);
    EXPECT_EQ(spl->unit, unit_tag_reSPL());
    // The attached REDD is added at each frequency: 40 + 5 = 45 and 50 + 6 = 56.
    EXPECT_EQ(as_map(spl.get()), (std::map<std::uint16_t, double>{{500, 45.0}, {1000, 56.0}}));
}

// A record made from lists handed over keeps them: the audiogram gives back
// the levels handed over; a refused or unbuilt record frees them (no leak),
// and building it takes only its own two records.
TEST(AssessmentRecord, CreatedTakingTheListsKeepsThem) {
    using Map = std::map<std::uint16_t, double>;
    const Map given{{500, 40.0}, {1000, 50.0}};
    // Makes a new list per call, because each call under test takes the ownership of the lists it
    // is given.
    auto hand_over = [](Tag unit) { return unit_levels(unit, {{500, 40.0}, {1000, 50.0}}); };
    // Transducer 0 gives an HL record and 2 an ABR record, so both kinds of audiogram take lists
    // over.
    for (std::uint32_t transducer : {0u, 2u}) {
        SCOPED_TRACE(transducer);
        Record_Ptr record(assessment_create_taking(300, Transducer{transducer},
                                                   hand_over(unit_tag_HL()),
                                                   hand_over(unit_tag_HL()), nullptr));
        ASSERT_TRUE(record);
        Unit_Level_List_Ptr thresholds(audiogram_thresholds(record->audiogram));
        EXPECT_EQ(as_map(thresholds.get()), given);
        // Only the HL record is asked for the UCL it was given; an ABR record has no setter for
        // one.
        if (transducer == 0) {
            Unit_Level_List_Ptr ucl(audiogram_ucl(record->audiogram));
            EXPECT_EQ(as_map(ucl.get()), given);
        }
        // Shortages set at 0 and at 1 must both end in no record, one for each of the two records
        // that are built.
        for (long n = 0; n < 2; ++n) {
            kelvra_test::FailAfter fail(n);
            EXPECT_EQ(Record_Ptr(assessment_create_taking(
                          300, Transducer{transducer}, hand_over(unit_tag_HL()), nullptr, nullptr)),
                      nullptr);
        }
    }
    // A refusal on account of the unit also consumes the list, so the caller has nothing left to
    // free.
    EXPECT_EQ(Record_Ptr(assessment_create_taking(300, Transducer::EAR_CANAL_SPL,
                                                  hand_over(unit_tag_HL()), nullptr, nullptr)),
              nullptr);
}

// Every step that allocates can fail: the result is none (or the old state)
// and nothing leaks.
TEST(AssessmentRecord, AllocationFailureGivesNoneAndLeaksNothing) {
    auto thresholds = unit_levels(unit_tag_HL(), {{500, 40.0}, {1000, 50.0}});
    auto ucl = unit_levels(unit_tag_HL(), {{1000, 100.0}});
    auto bone = unit_levels(unit_tag_HL(), {{1000, 30.0}});
    auto values = levels({{1000, 5.0}});
    for (std::uint32_t transducer : {0u, 2u}) {
        bool built = false;
        // The shortage starts one allocation later each round until the build succeeds, so each
        // step that allocates fails once. The bound of 200 ends the loop if the build never
        // succeeds, and the check after it then fails.
        for (long n = 0; !built && n < 200; ++n) {
            SCOPED_TRACE(n);
            kelvra_test::FailAfter fail(n);
            Record_Ptr record(assessment_create(0, Transducer{transducer}, thresholds.get(),
                                                ucl.get(), bone.get()));
            built = record != nullptr;
        }
        EXPECT_TRUE(built);
    }

    // One record serves all the rounds, so a failed definition must leave its REUG slot empty for
    // the next one.
    Record_Ptr record = make_assessment(Transducer::SOUNDFIELD_0);
    bool stored = false;
    for (long n = 0; !stored && n < 200; ++n) {
        SCOPED_TRACE(n);
        Status status = STATUS_OK;
        {
            // The shortage covers the definition and the attach, and ends with this block, before
            // the outcome is checked.
            kelvra_test::FailAfter fail(n);
            status = assessment_define_transform(record.get(), values.get(), Transform_Type::REUG,
                                                 Procedure{0});
            assessment_attach_transform(record.get());
        }
        stored = record->reug != nullptr;
        // Status and slot must agree: success exactly when the REUG is stored, out of memory
        // otherwise.
        EXPECT_EQ(status, stored ? STATUS_OK : STATUS_OUT_OF_MEMORY);
    }
    EXPECT_TRUE(stored);
}

}  // namespace
