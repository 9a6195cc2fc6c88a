/*
 * Checks REDD and REUG records, and the generic functions that work on both, against small tables
 * with easily recognised levels. Records are made by redd_average or reug_predicted, optionally
 * given measured values, and read back as values or as SPL with the reference added. The tests pin
 * down what happens where a reference lacks a frequency, which age group an age falls in, and that
 * a record keeps its own tables when the store is reloaded or emptied. The last ones cover null,
 * records that are not transforms, and allocation failure.
 */
#include <gtest/gtest.h>
#include <tarvik/levels.h>

#include <string>

#include "assessment/audiogram_record.h"
#include "levels/local_level_list.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"
#include "transforms/list_helpers.h"
#include "transforms/recd.h"
#include "transforms/redd.h"
#include "transforms/reug.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

// Ordered from youngest to oldest. The position matters: it becomes the group's level in the
// tables and the expected group in the age test.
const char* const k_groups[] = {"_Newborn",  "_Months4",  "_Months9",
                                "_Months14", "_Months37", "_Adult"};

// REDD with a reference lacking 8000 Hz; REUG age groups at 0 degrees whose
// 1000 Hz level is the group's index; an adult REUG at 90 degrees; no
// loudspeaker reference at 45 degrees.
std::vector<Table> transform_tables() {
    std::vector<Table> tables = {
        {"6cct", {{500, 1.0}, {1000, 2.0}, {8000, 3.0}}},
        {"TDH_IEC318", {{500, 10.0}, {1000, 20.0}}},
        {"RETSPL_LS0", {{1000, 100.0}, {4000, 200.0}}},
        {"RETSPL_LS90", {{1000, 50.0}}},
        {"_1_3_Band_SFt90_Adult", {{1000, 7.0}}},
        {"_1_3_Band_SFt45_Adult", {{1000, 9.0}}},
    };
    // The level equals the index, so reading 3 dB at 1000 Hz shows that the table for _Months14
    // was chosen.
    for (int i = 0; i < 6; ++i) {
        tables.push_back({std::string("_1_3_Band_SFt0") + k_groups[i], {{1000, double(i)}}});
    }
    return tables;
}

// Reloads the tables for each test, which lets a test replace or unload the store without
// affecting the next one.
class Transforms : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(load_tables(transform_tables())); }
    void TearDown() override { unload_store(); }
};

// Two tags may carry the same text and still be different tags, so code must compare the pointers
// and not the names.
TEST_F(Transforms, TagsAreIdentities) {
    EXPECT_STREQ(tag_name(type_tag_HL()), tag_name(unit_tag_HL()));
    EXPECT_NE(type_tag_HL(), unit_tag_HL());
    EXPECT_STREQ(tag_name(azimuth_tag_45()), "45");
    EXPECT_STREQ(tag_name(coupler_tag_HA2()), "HA2");
}

TEST_F(Transforms, AverageReddKeepsValueWhereReferenceLacksFrequency) {
    Typed_Record_Ptr redd(redd_average());
    ASSERT_TRUE(redd);
    EXPECT_EQ(typed_record_type(redd.get()), type_tag_REDD());
    Level_List_Ptr spl(transform_to_spl(redd.get()));
    // 500 and 1000 Hz get their reference, 1 + 10 and 2 + 20. 8000 Hz has none in TDH_IEC318 and
    // passes through as 3, where an RECD or REUG would drop the frequency.
    EXPECT_TRUE(levels_are(spl.get(), {{500, 11.0}, {1000, 22.0}, {8000, 3.0}}));
    Level_List_Ptr values(transform_values(redd.get()));
    EXPECT_TRUE(levels_are(values.get(), {{500, 1.0}, {1000, 2.0}, {8000, 3.0}}));
    // The same values written into a list of the caller's, with no record.
    Local_Level_List into;
    {
        // With allocation failing, success shows that the values go straight into the caller's
        // list.
        FailAfter fail(0);
        ASSERT_EQ(redd_average_into(into.get()), STATUS_OK);
    }
    EXPECT_TRUE(levels_are(into.get(), {{500, 1.0}, {1000, 2.0}, {8000, 3.0}}));
}

// Measured REDD values are taken as complete, so the SPL view and the values are the same list.
TEST_F(Transforms, MeasuredReddStandsAlone) {
    Typed_Record_Ptr redd(redd_average());
    Level_List_Ptr measured = make_list({{1000, 5.0}, {1100, 6.0}});
    ASSERT_EQ(redd_set_measured(redd.get(), measured.get()), STATUS_OK);
    Typed_Record_Ptr copy(typed_record_clone(redd.get()));
    // The clone must hold the measured values itself, as the original is gone before they are
    // read.
    redd.reset();
    // Applied over every valid frequency, held flat beyond 1000 and 1100 Hz,
    // with no reference added.
    Pairs flat;
    // No valid frequency lies between 1000 and 1100 Hz, so nothing is interpolated: the grid takes
    // 5 up to 1000 Hz and 6 from 1250 Hz on.
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i)
        flat.push_back({Tarvik::ALL_VALID_FREQUENCIES[i],
                        Tarvik::ALL_VALID_FREQUENCIES[i] <= 1000 ? 5.0 : 6.0});
    Level_List_Ptr spl(transform_to_spl(copy.get()));
    EXPECT_TRUE(levels_are(spl.get(), flat));
    Level_List_Ptr values(transform_values(copy.get()));
    EXPECT_TRUE(levels_are(values.get(), flat));

    Typed_Record_Ptr reug(reug_predicted(300, azimuth_tag_0()));
    EXPECT_EQ(redd_set_measured(nullptr, measured.get()), STATUS_MISSING);
    EXPECT_EQ(redd_set_measured(copy.get(), nullptr), STATUS_MISSING);
    // A REUG record is a transform too, but the REDD setter accepts only its own type.
    EXPECT_EQ(redd_set_measured(reug.get(), measured.get()), STATUS_NOT_POSSIBLE);
}

// Both ends of each group are tested, since an error in a comparison shows only there: 6 months
// still reads group 1 and 7 months reads group 2.
TEST_F(Transforms, ReugAgeGroupsAtTheirBoundaries) {
    struct Case {
        std::uint16_t age;
        int group;
    };
    // 65535 is the largest age the type can hold and must still land in the adult group.
    const Case cases[] = {{0, 0},  {1, 0},  {2, 1},  {6, 1},  {7, 2},  {12, 2},
                          {13, 3}, {24, 3}, {25, 4}, {36, 4}, {37, 5}, {65535, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        Typed_Record_Ptr reug(reug_predicted(c.age, azimuth_tag_0()));
        ASSERT_TRUE(reug);
        Level_List_Ptr values(transform_values(reug.get()));
        EXPECT_TRUE(levels_are(values.get(), {{1000, double(c.group)}}));
        Level_List_Ptr copy;  // read in place: none made
        EXPECT_TRUE(
            levels_are(transform_values_read(reug.get(), &copy), {{1000, double(c.group)}}));
        EXPECT_FALSE(copy);
        Level_List_Ptr spl(transform_to_spl(reug.get()));
        // RETSPL_LS0 gives 100 at 1000 Hz. Its 4000 Hz entry is left out because the predicted
        // values have no such frequency.
        EXPECT_TRUE(levels_are(spl.get(), {{1000, 100.0 + c.group}}));
        Local_Level_List into;
        ASSERT_EQ(reug_predicted_into(c.age, azimuth_tag_0(), into.get()), STATUS_OK);
        EXPECT_TRUE(levels_are(into.get(), {{1000, double(c.group)}}));
    }
    // An azimuth without tables predicts no values.
    Local_Level_List none;
    // The tag's name matches no table. That counts as success with an empty list, not as a failure
    // status.
    ASSERT_EQ(reug_predicted_into(40, coupler_tag_HA1(), none.get()), STATUS_OK);
    EXPECT_TRUE(levels_are(none.get(), {}));
}

TEST_F(Transforms, ReugAzimuthSelectsTablesAndMeasuredKeepsReference) {
    Typed_Record_Ptr reug90(reug_predicted(300, azimuth_tag_90()));
    Level_List_Ptr spl90(transform_to_spl(reug90.get()));
    // Both tables follow the azimuth: 7 from the 90 degree values plus 50 from RETSPL_LS90. Using
    // the 0 degree reference by mistake would give 107.
    EXPECT_TRUE(levels_are(spl90.get(), {{1000, 57.0}}));
    Tag azimuth = nullptr;
    ASSERT_EQ(reug_azimuth(reug90.get(), &azimuth), STATUS_OK);
    EXPECT_EQ(azimuth, azimuth_tag_90());

    // No loudspeaker reference at 45 degrees: nothing converts, values remain.
    Typed_Record_Ptr reug45(reug_predicted(300, azimuth_tag_45()));
    Level_List_Ptr spl45(transform_to_spl(reug45.get()));
    // Unlike a REDD, a REUG converts only where the reference holds the frequency, so without a
    // reference the SPL list is empty.
    EXPECT_TRUE(levels_are(spl45.get(), {}));
    Level_List_Ptr values45(transform_values(reug45.get()));
    EXPECT_TRUE(levels_are(values45.get(), {{1000, 9.0}}));

    Typed_Record_Ptr reug0(reug_predicted(300, azimuth_tag_0()));
    Level_List_Ptr measured = make_list({{1000, 1.0}, {2000, 2.0}, {4000, 3.0}});
    ASSERT_EQ(reug_set_measured(reug0.get(), measured.get()), STATUS_OK);
    Level_List_Ptr spl0(transform_to_spl(reug0.get()));
    // Measured values still get the loudspeaker reference, 100 + 1 and 200 + 3. 2000 Hz is dropped
    // because RETSPL_LS0 does not hold it.
    EXPECT_TRUE(levels_are(spl0.get(), {{1000, 101.0}, {4000, 203.0}}));

    Typed_Record_Ptr redd(redd_average());
    // A null record or list is STATUS_MISSING; a null output pointer or a record of another type
    // is STATUS_NOT_POSSIBLE.
    EXPECT_EQ(reug_azimuth(nullptr, &azimuth), STATUS_MISSING);
    EXPECT_EQ(reug_azimuth(reug0.get(), nullptr), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(reug_azimuth(redd.get(), &azimuth), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(reug_set_measured(redd.get(), measured.get()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(reug_set_measured(reug0.get(), nullptr), STATUS_MISSING);
}

// Predicted records, and a clone of one, keep the tables they were made from
// through a reload of other tables and an unload.
TEST_F(Transforms, PredictedRecordsKeepTheirTablesThroughReloadAndUnload) {
    Typed_Record_Ptr redd(redd_average());
    Typed_Record_Ptr reug(reug_predicted(300, azimuth_tag_0()));
    ASSERT_TRUE(redd && reug);
    std::vector<Table> raised = transform_tables();
    for (Table& t : raised) {
        // A shift of 1000 dB makes any value read from the new store stand out at once.
        for (auto& e : t.elements) e.second += 1000.0;
    }
    ASSERT_TRUE(load_tables(raised));
    // Cloned after the reload on purpose: the clone has to take its tables from the record and not
    // from the store that is current now.
    Typed_Record_Ptr clone(typed_record_clone(redd.get()));
    ASSERT_TRUE(clone);
    // With no store left, the conversions below can only use what the records hold.
    unload_store();
    for (const Typed_Record* r : {redd.get(), clone.get()}) {
        Level_List_Ptr spl(transform_to_spl(r));
        EXPECT_TRUE(levels_are(spl.get(), {{500, 11.0}, {1000, 22.0}, {8000, 3.0}}));
    }
    Level_List_Ptr spl(transform_to_spl(reug.get()));
    EXPECT_TRUE(levels_are(spl.get(), {{1000, 105.0}}));  // adult group 5 dB, reference 100 dB
}

TEST_F(Transforms, MissingReddTableGivesEmptyLists) {
    // The store is emptied before the record is made, so neither the values nor the reference can
    // be found. The record must still exist.
    unload_store();
    Typed_Record_Ptr redd(redd_average());
    ASSERT_TRUE(redd);
    Level_List_Ptr spl(transform_to_spl(redd.get()));
    Level_List_Ptr values(transform_values(redd.get()));
    EXPECT_TRUE(levels_are(spl.get(), {}));
    EXPECT_TRUE(levels_are(values.get(), {}));
}

// Null and an audiogram record both give null here, which callers can tell from the empty list of
// a transform without tables.
TEST_F(Transforms, GenericEntryPointsRefuseNoneAndAudiogramRecords) {
    EXPECT_EQ(typed_record_clone(nullptr), nullptr);
    // Destroying null must do nothing, so clean-up code needs no check of its own.
    typed_record_destroy(nullptr);
    EXPECT_EQ(transform_to_spl(nullptr), nullptr);
    EXPECT_EQ(transform_values(nullptr), nullptr);
    Typed_Record_Ptr hl(hl_record_create());
    ASSERT_TRUE(hl);
    EXPECT_FALSE(typed_record_is_transform(hl.get()));
    EXPECT_EQ(transform_to_spl(hl.get()), nullptr);
    EXPECT_EQ(transform_values(hl.get()), nullptr);
    Level_List_Ptr copy;
    EXPECT_EQ(transform_values_read(nullptr, &copy), nullptr);
    EXPECT_EQ(transform_values_read(hl.get(), &copy), nullptr);
}

TEST_F(Transforms, AllocationFailureGivesNullOrAWholeRecord) {
    // One maker and one setter per record type, so both types go through the same failure sweep.
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Kind {
        Typed_Record* (*make)();
        Status (*set_measured)(Typed_Record*, const Level_List*);
    };
    const Kind kinds[] = {
        {[] { return redd_average(); }, redd_set_measured},
        {[] { return reug_predicted(5, azimuth_tag_0()); }, reug_set_measured},
    };
    for (const Kind& kind : kinds) {
        const long needed = count_allocations([&] { typed_record_destroy(kind.make()); });
        for (long n = 0; n < needed; ++n) {
            SCOPED_TRACE(n);
            Typed_Record_Ptr record;
            {
                FailAfter fail(n);
                record.reset(kind.make());
            }
            if (n == 0) {
                EXPECT_FALSE(record);
            }
            Level_List_Ptr spl(transform_to_spl(record.get()));
            // A null record converts to null and a record that was made must convert to a list, so
            // the two pointers are null together or not at all.
            EXPECT_EQ(!record, !spl);
        }
        Typed_Record_Ptr record(kind.make());
        const long clone_needed =
            count_allocations([&] { typed_record_destroy(typed_record_clone(record.get())); });
        for (long n = 0; n < clone_needed; ++n) {
            FailAfter fail(n);
            // The failure moves one allocation further on each pass, so a clone left half built at
            // any stage would show up here.
            EXPECT_EQ(typed_record_clone(record.get()), nullptr) << n;
        }
        // A failed store leaves the values as they were.
        Level_List_Ptr measured = make_list({{1000, 42.0}});
        Level_List_Ptr before(transform_values(record.get()));
        {
            FailAfter fail(0);
            // The setter has to obtain its memory before it touches the stored list, or the
            // comparison below would find the old values gone.
            EXPECT_EQ(kind.set_measured(record.get(), measured.get()), STATUS_OUT_OF_MEMORY);
        }
        Level_List_Ptr after(transform_values(record.get()));
        EXPECT_TRUE(levels_are(after.get(), pairs_of(before.get())));
    }
}

}  // namespace
