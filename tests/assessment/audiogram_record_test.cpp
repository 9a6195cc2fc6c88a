/*
 * Checks the audiogram records: what their setters accept, how they convert thresholds and UCL to
 * SPL, and what they keep when memory runs out. A small set of tables is loaded for each test, so
 * each expected level can be worked out as the input plus the transform's to_spl, less the nHL
 * correction where one applies. Most tests fill a record, attach the RECD or REUG of the fixture
 * and then convert a list in place. Since a conversion changes both levels and unit, refused calls
 * are checked for having changed neither.
 */
#include "assessment/audiogram_record.h"

#include <gtest/gtest.h>

#include "assessment/audiogram_record_convert.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"
#include "transforms/list_helpers.h"
#include "transforms/recd.h"
#include "transforms/reug.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

// A measured RECD (HA1) with to_spl {250: 11, 500: 22, 1000: 33, 2000: 44};
// an adult REUG at 0 degrees with to_spl {500: 11, 1000: 22}.
const std::vector<Table> k_tables = {
    {"RE_TO_SPL_ER3", {{250, 1.0}, {500, 2.0}, {1000, 3.0}, {2000, 4.0}}},
    {"RETSPL_LS0", {{500, 1.0}, {1000, 2.0}}},
    {"_1_3_Band_SFt0_Adult", {{500, 10.0}, {1000, 20.0}}},
    {"nHL_to_eHL", {{500, 5.0}, {1000, 10.0}}},
};

// Needs the tables to be loaded. None of them is a RECD table, so the levels come from the list
// set here, and RE_TO_SPL_ER3 adds 1 to 4 to them: at 250, 10 + 1 = 11. That table also limits
// to_spl to its four frequencies.
Typed_Record* measured_recd() {
    Typed_Record* recd = recd_predicted(300, coupling_tag_FOAMTIP());
    Level_List_Ptr values = make_list({{250, 10.0}, {500, 20.0}, {1000, 30.0}, {2000, 40.0}});
    recd_set_measured(recd, values.get(), coupler_tag_HA1());
    return recd;
}

// Loads the tables and makes one transform of each kind for every test. The records are members,
// so they are destroyed after TearDown has unloaded the store, and releasing them must not depend
// on the tables.
class Audiogram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tables come first because the transforms made next draw on them. A fatal failure
        // here keeps the test body from running with null transforms.
        ASSERT_TRUE(load_tables(k_tables));
        recd.reset(measured_recd());
        reug.reset(reug_predicted(300, azimuth_tag_0()));
        ASSERT_TRUE(recd && reug);
    }
    void TearDown() override { unload_store(); }

    Typed_Record_Ptr recd;
    Typed_Record_Ptr reug;
};

TEST_F(Audiogram, ThresholdConversions) {
    enum Kind { HL, ABR };
    enum Transform { NONE, RECD, REUG };
    // TABLE leaves the ABR record as it was created, CALLER_1000_ONLY replaces its correction with
    // a list holding just 1000, and CLEARED sets none.
    enum Correction { TABLE, CALLER_1000_ONLY, CLEARED };
    struct Case {
        const char* what;
        Kind kind;
        Transform transform;
        Correction correction;
        Tag unit;
        Pairs input;
        Status status;
        Pairs expected;  // the list afterwards
        Tag expected_unit;
    };
    // Worked from the fixture: through the REUG 30 + 11 = 41 at 500, and 2000 is dropped because
    // the REUG has no value there. Through the RECD 10 + 11 = 21 at 250, and 1100 is dropped. An
    // eHL level takes no correction, 30 + 22 = 52, while an nHL level first loses it, 30 - 5 + 22
    // = 47. A correction without 500 drops that frequency, and one that is cleared refuses the
    // whole conversion.
    const Case cases[] = {
        {"sound field through REUG",
         HL,
         REUG,
         TABLE,
         unit_tag_SF(),
         {{500, 30.0}, {1000, 40.0}, {2000, 50.0}},
         STATUS_OK,
         {{500, 41.0}, {1000, 62.0}},
         unit_tag_reSPL()},
        {"invalid frequency dropped",
         HL,
         RECD,
         TABLE,
         unit_tag_HL(),
         {{250, 10.0}, {500, 20.0}, {1100, 30.0}, {2000, 40.0}},
         STATUS_OK,
         {{250, 21.0}, {500, 42.0}, {2000, 84.0}},
         unit_tag_reSPL()},
        {"eHL ignores the correction",
         ABR,
         RECD,
         TABLE,
         unit_tag_eHL(),
         {{500, 30.0}, {1000, 40.0}},
         STATUS_OK,
         {{500, 52.0}, {1000, 73.0}},
         unit_tag_reSPL()},
        {"nHL with the table",
         ABR,
         RECD,
         TABLE,
         unit_tag_nHL(),
         {{500, 30.0}, {1000, 40.0}},
         STATUS_OK,
         {{500, 47.0}, {1000, 63.0}},
         unit_tag_reSPL()},
        {"nHL with a partial correction",
         ABR,
         RECD,
         CALLER_1000_ONLY,
         unit_tag_nHL(),
         {{500, 30.0}, {1000, 40.0}},
         STATUS_OK,
         {{1000, 63.0}},
         unit_tag_reSPL()},
        {"nHL without correction",
         ABR,
         RECD,
         CLEARED,
         unit_tag_nHL(),
         {{500, 30.0}},
         STATUS_NOT_POSSIBLE,
         {{500, 30.0}},
         unit_tag_nHL()},
        {"HL without transform",
         HL,
         NONE,
         TABLE,
         unit_tag_HL(),
         {{500, 30.0}},
         STATUS_NOT_POSSIBLE,
         {{500, 30.0}},
         unit_tag_HL()},
        {"ABR without transform",
         ABR,
         NONE,
         TABLE,
         unit_tag_eHL(),
         {{500, 30.0}},
         STATUS_NOT_POSSIBLE,
         {{500, 30.0}},
         unit_tag_eHL()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Typed_Record_Ptr record(c.kind == HL ? hl_record_create() : abr_record_create());
        ASSERT_TRUE(record);
        const Typed_Record* transform = c.transform == RECD   ? recd.get()
                                        : c.transform == REUG ? reug.get()
                                                              : nullptr;
        if (c.kind == HL) {
            // A null transform is accepted as well: setting none succeeds, and it is the
            // conversion that is refused later.
            ASSERT_EQ(hl_set_transform(record.get(), transform), STATUS_OK);
        } else {
            ASSERT_EQ(abr_set_transform(record.get(), transform), STATUS_OK);
            // Only the ABR record has a correction, so this column of the table has no effect on
            // the HL cases.
            if (c.correction == CALLER_1000_ONLY) {
                Level_List_Ptr correction = make_list({{1000, 10.0}});
                ASSERT_EQ(abr_set_correction(record.get(), correction.get()), STATUS_OK);
            } else if (c.correction == CLEARED) {
                ASSERT_EQ(abr_set_correction(record.get(), nullptr), STATUS_OK);
            }
        }
        Unit_Level_List_Ptr list = make_unit_list(c.unit, c.input);
        EXPECT_EQ(audiogram_thresholds_to_spl(record.get(), list.get()), c.status);
        // For a refused conversion the expected levels and unit equal the input, which shows that
        // nothing was changed before the refusal.
        EXPECT_TRUE(levels_are(list->list, c.expected));
        EXPECT_EQ(list->unit, c.expected_unit);
    }
}

// Each allocation of an attachment failing in turn: the call says
// STATUS_OUT_OF_MEMORY and the record converts through the transform it had
// (the REUG, or none), never through a part of the new one.
TEST_F(Audiogram, AttachingDuringAShortageKeepsTheTransformItHad) {
    // Describes the record before the attachment and what converting through it must still give
    // after the attachment has failed.
    struct Case {
        const char* what;
        bool hl;
        const Typed_Record* before;
        Status status_before;
        Pairs expected_before;  // {500: 30, 1000: 40} converted by what it had
    };
    const Pairs through_recd = {{500, 52.0}, {1000, 73.0}};
    // The HL record keeps adding the REUG, 30 + 11 = 41 and 40 + 22 = 62. The ABR record had no
    // transform, so its conversion stays refused and the levels come back as they went in.
    const Case cases[] = {
        {"HL record holding a REUG", true, reug.get(), STATUS_OK, {{500, 41.0}, {1000, 62.0}}},
        {"ABR record holding none",
         false,
         nullptr,
         STATUS_NOT_POSSIBLE,
         {{500, 30.0}, {1000, 40.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto attach = [&](Typed_Record* record, const Typed_Record* transform) {
            return c.hl ? hl_set_transform(record, transform)
                        : abr_set_transform(record, transform);
        };
        // The list is in eHL, so the ABR record applies no correction and the result shows the
        // transform alone.
        auto convert = [&](const Typed_Record* record, Status* status) {
            Unit_Level_List_Ptr list = make_unit_list(unit_tag_eHL(), {{500, 30.0}, {1000, 40.0}});
            *status = audiogram_thresholds_to_spl(record, list.get());
            return pairs_of(list->list);
        };
        // Each round starts from a new record in the state `before` describes, so one failed
        // attachment cannot influence the next.
        auto make = [&] {
            Typed_Record_Ptr record(c.hl ? hl_record_create() : abr_record_create());
            if (record && c.before != nullptr) {
                EXPECT_EQ(attach(record.get(), c.before), STATUS_OK);
            }
            return record;
        };
        Typed_Record_Ptr probe(make());
        ASSERT_TRUE(probe);
        // An undisturbed attachment is counted first, which gives the number of allocations to
        // fail one after the other.
        const long total = count_allocations([&] { attach(probe.get(), recd.get()); });
        ASSERT_GT(total, 0);
        for (long k = 0; k < total; ++k) {
            Typed_Record_Ptr record(make());
            ASSERT_TRUE(record);
            // Only allocation k, counted from 0, fails here and later ones succeed. An attachment
            // that went on after a failed step could therefore end up with part of the new
            // transform.
            kelvra::mem_fail_once(k);
            const Status attached = attach(record.get(), recd.get());
            // The failure is lifted before converting, since the conversion below makes a list of
            // its own.
            kelvra::mem_fail_reset();
            EXPECT_EQ(attached, STATUS_OUT_OF_MEMORY) << "allocation " << k + 1 << " failing";
            Status status = STATUS_OK;
            EXPECT_EQ(convert(record.get(), &status), c.expected_before);
            EXPECT_EQ(status, c.status_before);
        }
        // The same attachment without a shortage must succeed and give 30 + 22 = 52 and 40 + 33 =
        // 73, so the old and the new transform can be told apart by their results.
        ASSERT_EQ(attach(probe.get(), recd.get()), STATUS_OK);
        Status status = STATUS_NOT_POSSIBLE;
        EXPECT_EQ(convert(probe.get(), &status), through_recd);
        EXPECT_EQ(status, STATUS_OK);
    }
}

TEST_F(Audiogram, ListsAndUclOperations) {
    Typed_Record_Ptr hl(hl_record_create());
    EXPECT_EQ(typed_record_type(hl.get()), type_tag_HL());
    // A new record has no thresholds, which reads as null and not as an empty list.
    EXPECT_EQ(audiogram_thresholds(hl.get()), nullptr);
    Unit_Level_List_Ptr thresholds = make_unit_list(unit_tag_HL(), {{500, 30.0}});
    Unit_Level_List_Ptr ucl = make_unit_list(unit_tag_HL(), {{500, 90.0}, {1000, 95.0}});
    ASSERT_EQ(hl_set_thresholds(hl.get(), thresholds.get()), STATUS_OK);
    ASSERT_EQ(hl_set_ucl(hl.get(), ucl.get()), STATUS_OK);
    ASSERT_EQ(hl_set_transform(hl.get(), reug.get()), STATUS_OK);

    Unit_Level_List_Ptr got(audiogram_thresholds(hl.get()));
    ASSERT_TRUE(got);
    EXPECT_TRUE(levels_are(got->list, {{500, 30.0}}));
    // A measured UCL comes back as given and converts like the thresholds.
    Unit_Level_List_Ptr measured(audiogram_ucl(hl.get()));
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->unit, unit_tag_HL());
    EXPECT_TRUE(levels_are(measured->list, {{500, 90.0}, {1000, 95.0}}));
    ASSERT_EQ(audiogram_ucl_to_spl(hl.get(), measured.get()), STATUS_OK);
    // The UCL goes through the attached REUG: 90 + 11 = 101 and 95 + 22 = 117. The list converted
    // is the caller's copy, in place.
    EXPECT_TRUE(levels_are(measured->list, {{500, 101.0}, {1000, 117.0}}));
    EXPECT_EQ(measured->unit, unit_tag_reSPL());

    // Setting none clears a field.
    ASSERT_EQ(hl_set_thresholds(hl.get(), nullptr), STATUS_OK);
    EXPECT_EQ(audiogram_thresholds(hl.get()), nullptr);

    Typed_Record_Ptr abr(abr_record_create());
    // The RECD is attached so that the refusal below is due to the record type and not to a
    // missing transform.
    ASSERT_EQ(abr_set_transform(abr.get(), recd.get()), STATUS_OK);
    Unit_Level_List_Ptr list = make_unit_list(unit_tag_eHL(), {{500, 30.0}});
    EXPECT_EQ(audiogram_ucl_to_spl(abr.get(), list.get()), STATUS_NOT_POSSIBLE);
    // The refused list keeps both its level and its unit.
    EXPECT_TRUE(levels_are(list->list, {{500, 30.0}}));
    EXPECT_EQ(list->unit, unit_tag_eHL());
}

TEST_F(Audiogram, SettersRefuseOtherTypes) {
    Typed_Record_Ptr hl(hl_record_create());
    Typed_Record_Ptr abr(abr_record_create());
    Unit_Level_List_Ptr list = make_unit_list(unit_tag_eHL(), {{500, 30.0}});
    Level_List_Ptr correction = make_list({{500, 1.0}});
    // Each setter is tried with a record of another type, and the refusal comes back as a status.
    EXPECT_EQ(hl_set_thresholds(abr.get(), list.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(hl_set_ucl(abr.get(), list.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(hl_set_bone(recd.get(), list.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(hl_set_transform(abr.get(), recd.get()), STATUS_NOT_POSSIBLE);
    // Here the record is right and the transform is wrong: an audiogram record cannot serve as a
    // transform.
    EXPECT_EQ(hl_set_transform(hl.get(), abr.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(abr_set_thresholds(hl.get(), list.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(abr_set_correction(hl.get(), correction.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(abr_set_transform(hl.get(), recd.get()), STATUS_NOT_POSSIBLE);
    // A null record is reported as missing, apart from a record of the wrong type.
    EXPECT_EQ(hl_set_thresholds(nullptr, list.get()), STATUS_MISSING);
    EXPECT_EQ(abr_set_transform(nullptr, recd.get()), STATUS_MISSING);
    // An ABR record takes only a RECD; the refused REUG is not stored.
    EXPECT_EQ(abr_set_transform(abr.get(), reug.get()), STATUS_NOT_POSSIBLE);
    // The eHL list needs no correction, so only the lack of a transform can explain this refusal;
    // a stored REUG would have converted it.
    EXPECT_EQ(audiogram_thresholds_to_spl(abr.get(), list.get()), STATUS_NOT_POSSIBLE);
    // Transforms have no audiogram operations.
    EXPECT_EQ(audiogram_thresholds(recd.get()), nullptr);
    EXPECT_EQ(audiogram_ucl(recd.get()), nullptr);
    EXPECT_EQ(audiogram_thresholds_to_spl(recd.get(), list.get()), STATUS_NOT_POSSIBLE);
    // Unlike the setters, a conversion reports a null record as not possible and not as missing.
    EXPECT_EQ(audiogram_thresholds_to_spl(nullptr, list.get()), STATUS_NOT_POSSIBLE);
}

// A transform handed over is kept as it is, not copied: the audiogram
// converts through it; a refused one, or one whose to_spl cannot be made, is
// freed and leaves the audiogram with the transform it had.
TEST_F(Audiogram, TakenTransformIsKeptOrFreed) {
    Typed_Record_Ptr hl(hl_record_create());
    Typed_Record_Ptr abr(abr_record_create());
    ASSERT_TRUE(hl && abr);
    // Converts a new list each time, so the result depends only on the transform the record holds
    // at that moment.
    auto convert = [](const Typed_Record* record, Status* status) {
        Unit_Level_List_Ptr list = make_unit_list(unit_tag_eHL(), {{500, 30.0}, {1000, 40.0}});
        *status = audiogram_thresholds_to_spl(record, list.get());
        return pairs_of(list->list);
    };
    Typed_Record_Ptr handed(typed_record_clone(reug.get()));
    // The address is noted before the ownership moves, to show later that the audiogram holds this
    // very record and not a copy.
    const Typed_Record* handed_record = handed.get();
    ASSERT_EQ(hl_take_transform(hl.get(), std::move(handed)), STATUS_OK);
    EXPECT_EQ(hl->transform_held(), handed_record);
    ASSERT_EQ(abr_take_transform(abr.get(), Typed_Record_Ptr(typed_record_clone(recd.get()))),
              STATUS_OK);
    // The refused calls are given clones, because a call takes its argument even when it refuses
    // it; the fixture's own records stay usable.
    EXPECT_EQ(hl_take_transform(abr.get(), Typed_Record_Ptr(typed_record_clone(recd.get()))),
              STATUS_NOT_POSSIBLE);
    EXPECT_EQ(hl_take_transform(hl.get(), Typed_Record_Ptr(typed_record_clone(abr.get()))),
              STATUS_NOT_POSSIBLE);
    EXPECT_EQ(abr_take_transform(abr.get(), Typed_Record_Ptr(typed_record_clone(reug.get()))),
              STATUS_NOT_POSSIBLE);
    EXPECT_EQ(abr_take_transform(nullptr, Typed_Record_Ptr(typed_record_clone(recd.get()))),
              STATUS_MISSING);
    // The clone is made before the shortage begins, so that the failure falls on the work of
    // taking it and not on making it.
    Typed_Record_Ptr given(typed_record_clone(recd.get()));
    ASSERT_TRUE(given);
    {
        FailAfter fail(0);
        EXPECT_EQ(hl_take_transform(hl.get(), std::move(given)), STATUS_OUT_OF_MEMORY);
    }
    Status status = STATUS_NOT_POSSIBLE;
    // After the refusals and the failed take, the HL record still adds the REUG, 30 + 11 = 41; the
    // RECD would have given 52. The ABR record still adds its RECD.
    EXPECT_EQ(convert(hl.get(), &status), (Pairs{{500, 41.0}, {1000, 62.0}}));
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(convert(abr.get(), &status), (Pairs{{500, 52.0}, {1000, 73.0}}));
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(hl->transform_held(), handed_record);
    // None taken: no transform, nothing to convert through.
    ASSERT_EQ(hl_take_transform(hl.get(), Typed_Record_Ptr()), STATUS_OK);
    EXPECT_EQ(hl->transform_held(), nullptr);
    // With no transform left, the conversion is refused and the levels stay at 30 and 40.
    EXPECT_EQ(convert(hl.get(), &status), (Pairs{{500, 30.0}, {1000, 40.0}}));
    EXPECT_EQ(status, STATUS_NOT_POSSIBLE);
}

TEST_F(Audiogram, ClonesAreDeep) {
    Typed_Record_Ptr abr(abr_record_create());
    // One nHL list serves both records, which treat it differently: only the ABR record subtracts
    // the correction.
    Unit_Level_List_Ptr list = make_unit_list(unit_tag_nHL(), {{500, 30.0}, {1000, 40.0}});
    ASSERT_EQ(abr_set_thresholds(abr.get(), list.get()), STATUS_OK);
    ASSERT_EQ(abr_set_transform(abr.get(), recd.get()), STATUS_OK);
    Typed_Record_Ptr hl(hl_record_create());
    ASSERT_EQ(hl_set_thresholds(hl.get(), list.get()), STATUS_OK);
    // UCL and bone levels are set too, so the clone has to copy a record with all its lists
    // filled.
    ASSERT_EQ(hl_set_ucl(hl.get(), list.get()), STATUS_OK);
    ASSERT_EQ(hl_set_bone(hl.get(), list.get()), STATUS_OK);
    ASSERT_EQ(hl_set_transform(hl.get(), reug.get()), STATUS_OK);
    // The fixture's transforms are destroyed here, so the audiograms can convert only through
    // copies of their own.
    recd.reset();
    reug.reset();

    struct Case {
        Typed_Record_Ptr* original;
        Pairs expected;
    };
    // The ABR record gives 30 - 5 + 22 = 47 and 40 - 10 + 33 = 63; the HL record gives 30 + 11 =
    // 41 and 40 + 22 = 62.
    Case cases[] = {{&abr, {{500, 47.0}, {1000, 63.0}}}, {&hl, {{500, 41.0}, {1000, 62.0}}}};
    for (Case& c : cases) {
        Typed_Record_Ptr copy(typed_record_clone(c.original->get()));
        ASSERT_TRUE(copy);
        EXPECT_EQ(typed_record_type(copy.get()), typed_record_type(c.original->get()));
        // The original goes before its copy is read, so a list or transform shared between the two
        // would already have been released.
        c.original->reset();
        Unit_Level_List_Ptr thresholds(audiogram_thresholds(copy.get()));
        ASSERT_TRUE(thresholds);
        ASSERT_EQ(audiogram_thresholds_to_spl(copy.get(), thresholds.get()), STATUS_OK);
        EXPECT_TRUE(levels_are(thresholds->list, c.expected));
    }
}

TEST_F(Audiogram, AllocationFailure) {
    {
        // With 0 no allocation succeeds in this block, so both creations fail under the same
        // shortage.
        FailAfter fail(0);
        EXPECT_EQ(hl_record_create(), nullptr);
        EXPECT_EQ(abr_record_create(), nullptr);
    }
    Typed_Record_Ptr hl(hl_record_create());
    Typed_Record_Ptr abr(abr_record_create());
    // The old and new thresholds differ clearly, 30 against 99, so the level read back tells which
    // list the record holds.
    Unit_Level_List_Ptr old_list = make_unit_list(unit_tag_SF(), {{500, 30.0}});
    Unit_Level_List_Ptr new_list = make_unit_list(unit_tag_SF(), {{500, 99.0}});
    ASSERT_EQ(hl_set_thresholds(hl.get(), old_list.get()), STATUS_OK);
    ASSERT_EQ(hl_set_transform(hl.get(), reug.get()), STATUS_OK);
    ASSERT_EQ(abr_set_thresholds(abr.get(), old_list.get()), STATUS_OK);
    ASSERT_EQ(abr_set_transform(abr.get(), recd.get()), STATUS_OK);
    {
        // Replacing a field must build the new copy before it lets go of the old one, otherwise a
        // failure here would lose what the record had.
        FailAfter fail(0);
        EXPECT_EQ(hl_set_thresholds(hl.get(), new_list.get()), STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(hl_set_transform(hl.get(), recd.get()), STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(abr_set_thresholds(abr.get(), new_list.get()), STATUS_OUT_OF_MEMORY);
    }
    // Fields unchanged: still the old thresholds through the old transform.
    Unit_Level_List_Ptr t(audiogram_thresholds(hl.get()));
    ASSERT_EQ(audiogram_thresholds_to_spl(hl.get(), t.get()), STATUS_OK);
    // The 41 confirms both fields at once: 30 from the old list and 11 from the REUG. The new list
    // would have given 110, and the RECD 30 + 22 = 52.
    EXPECT_TRUE(levels_are(t->list, {{500, 41.0}}));
    Unit_Level_List_Ptr a(audiogram_thresholds(abr.get()));
    EXPECT_TRUE(levels_are(a->list, {{500, 30.0}}));
    // A conversion that must make the transform's to_spl and cannot leaves
    // the list as it was; through the to_spl the record keeps it takes no
    // memory at all.
    {
        FailAfter fail(0);
        // The REUG is passed on its own here, without an audiogram that keeps its to_spl, so the
        // conversion has to allocate and fails.
        EXPECT_EQ(audiogram_convert_through(reug.get(), a.get(), nullptr), STATUS_OUT_OF_MEMORY);
    }
    EXPECT_TRUE(levels_are(a->list, {{500, 30.0}}));
    EXPECT_EQ(a->unit, unit_tag_SF());
    {
        FailAfter fail(0);
        // The same list now goes through the HL record, which made the to_spl when the REUG was
        // attached, and so succeeds under the same shortage.
        EXPECT_EQ(audiogram_thresholds_to_spl(hl.get(), a.get()), STATUS_OK);
    }
    // A single addition shows, 30 + 11 = 41, so the failed attempt before it had added nothing.
    EXPECT_TRUE(levels_are(a->list, {{500, 41.0}}));
    EXPECT_EQ(a->unit, unit_tag_reSPL());

    for (Typed_Record* record : {hl.get(), abr.get()}) {
        // Counts the allocations of one complete clone, which is released at once. Each smaller
        // allowance must then fail to produce a clone.
        const long needed =
            count_allocations([&] { typed_record_destroy(typed_record_clone(record)); });
        for (long n = 0; n < needed; ++n) {
            FailAfter fail(n);
            // A clone that could not be completed is given back as null, not as a record with some
            // of its fields empty.
            EXPECT_EQ(typed_record_clone(record), nullptr) << n;
        }
    }
}

}  // namespace
