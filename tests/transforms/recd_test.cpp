/*
 * Checks RECD predictions and records against small in-memory tables whose results can be worked
 * out by hand. The fixture loads the tables before a test and releases them after it, so the
 * expected numbers come straight from k_tables. A prediction is read back through its HA1 and HA2
 * views, the conversion to SPL and the values to report, which are tied together by HA1_to_HA2 and
 * RE_TO_SPL_ER3. Measured values then take the place of a prediction, and the last tests cover
 * refused arguments and allocation failure, where a record must stay as it was.
 */
#include "transforms/recd.h"

#include <gtest/gtest.h>
#include <tarvik/levels.h>

#include <cmath>

#include "levels/local_level_list.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"
#include "transforms/list_helpers.h"
#include "transforms/redd.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

// EARMOLD regression: at 500 Hz a falling slope above the adult level, at
// 1000 Hz a rising slope from below it, at 2000 Hz the adult level only.
// FOAMTIP holds a single frequency.
const std::vector<Table> k_tables = {
    {"EARMOLD_In_Coefficient", {{500, -1.0}, {1000, 2.0}}},
    {"EARMOLD_Constant", {{500, 20.0}, {1000, 10.0}}},
    {"EARMOLD_Average_Adult", {{500, 5.0}, {1000, 12.0}, {2000, 8.0}}},
    {"FOAMTIP_In_Coefficient", {{1000, 1.0}}},
    {"FOAMTIP_Constant", {{1000, 1.0}}},
    {"FOAMTIP_Average_Adult", {{1000, 3.0}}},
    {"RE_TO_SPL_ER3", {{250, 1.0}, {500, 2.0}, {1000, 3.0}, {2000, 4.0}}},
    {"HA1_to_HA2", {{500, 0.5}, {1000, 1.5}}},
};

// Loads k_tables afresh for each test, so no test depends on the store another one left behind.
class Recd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(load_tables(k_tables)); }
    void TearDown() override { unload_store(); }
};

// The prediction is coefficient * ln(age) + constant, raised to the adult average where it falls
// below it. At 1 month 1000 Hz gives 2 * 0 + 10 = 10, which the adult 12 replaces. From 120 months
// the adult averages are used alone.
TEST_F(Recd, RegressionByAgeNeverBelowAdultAverage) {
    struct Case {
        std::uint16_t age;
        double at500;
        double at1000;
    };
    // Age 119 is the last one on the regression. With ln 119 about 4.78, 500 Hz gives 15.22 and
    // 1000 Hz gives 19.56, both above the adult 5 and 12, so neither is raised.
    const double ln119 = std::log(119.0);
    const Case cases[] = {
        {0, 20.0, 12.0},  // newborn predicted as at 1 month: ln 1 = 0, r = C
        {1, 20.0, 12.0},  {119, 20.0 - ln119, 2.0 * ln119 + 10.0},
        {120, 5.0, 12.0}, {600, 5.0, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        Level_List_Ptr values(recd_age_regression(c.age, coupling_tag_EARMOLD()));
        ASSERT_TRUE(values);
        // The tables hold two or three frequencies, yet the result must span the whole valid grid,
        // at adult ages too.
        ASSERT_EQ(level_list_count(values.get()),
                  static_cast<std::uint32_t>(Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES));
        // Age 0 must not reach the logarithm as it is: ln 0 is minus infinity and would spread to
        // the interpolated frequencies.
        for (const auto& p : pairs_of(values.get())) EXPECT_TRUE(std::isfinite(p.second));
        EXPECT_NEAR(level_at(values.get(), 500), c.at500, 1e-9);
        EXPECT_NEAR(level_at(values.get(), 1000), c.at1000, 1e-9);
        // 2000 Hz has no coefficients: below adult age it is interpolated.
        if (c.age >= 120) {
            EXPECT_DOUBLE_EQ(level_at(values.get(), 2000), 8.0);
        }
    }
}

TEST_F(Recd, SingleFrequencyAndMissingTablesAreNotRegridded) {
    // At 300 months only the adult average counts, so the expected level is 3.0 and not ln 300 +
    // 1. One point gives nothing to interpolate between, and the list keeps its single element.
    Level_List_Ptr single(recd_age_regression(300, coupling_tag_FOAMTIP()));
    EXPECT_TRUE(levels_are(single.get(), {{1000, 3.0}}));
    // No tables under this prefix: an empty prediction, and a record whose
    // every view is empty.
    Typed_Record_Ptr record(recd_predicted(24, azimuth_tag_45()));
    // Missing tables are not an error: the record is still made, so a null record can be kept for
    // real failures.
    ASSERT_TRUE(record);
    for (Level_List* view : {recd_ha1(record.get()), recd_ha2(record.get()),
                             transform_to_spl(record.get()), transform_values(record.get())}) {
        // The views return new lists that the caller must free. levels_are rejects a null list, so
        // this also proves that the views are empty lists rather than null.
        Level_List_Ptr owned(view);
        EXPECT_TRUE(levels_are(owned.get(), {}));
    }
}

// Age 120 takes the adult averages, so the expected figures are plain sums and differences of
// table values. The prediction is held as HA2, which decides the views that can be read in place
// and those that must be shifted.
TEST_F(Recd, PredictedRecordIsReferencedToHa2) {
    Typed_Record_Ptr record(recd_predicted(120, coupling_tag_EARMOLD()));
    ASSERT_TRUE(record);
    EXPECT_EQ(typed_record_type(record.get()), type_tag_RECD());
    Tag coupling = nullptr;
    ASSERT_EQ(recd_coupling(record.get(), &coupling), STATUS_OK);
    // Tags are compared by address, so the record must give back the very tag it was made with.
    EXPECT_EQ(coupling, coupling_tag_EARMOLD());

    Level_List_Ptr regression(recd_age_regression(120, coupling_tag_EARMOLD()));
    Level_List_Ptr ha2(recd_ha2(record.get()));
    // The HA2 view needs no shift and must equal the regression over the whole grid.
    EXPECT_TRUE(levels_are(ha2.get(), pairs_of(regression.get())));
    // HA1 view: minus HA1_to_HA2, only where that table holds the frequency.
    Level_List_Ptr ha1(recd_ha1(record.get()));
    EXPECT_TRUE(levels_are(ha1.get(), {{500, 5.0 - 0.5}, {1000, 12.0 - 1.5}}));
    Level_List_Ptr values(transform_values(record.get()));
    EXPECT_TRUE(levels_are(values.get(), pairs_of(ha1.get())));
    // Referenced to HA2, the values to read are a copy of the HA1 view.
    Level_List_Ptr copy;
    const Level_List* read = transform_values_read(record.get(), &copy);
    // The returned pointer refers to the list now owned by copy, so copy has to outlive read.
    EXPECT_EQ(read, copy.get());
    EXPECT_TRUE(levels_are(read, pairs_of(ha1.get())));
    // to_spl: reference + HA1 view where both hold the frequency.
    Level_List_Ptr spl(transform_to_spl(record.get()));
    // The 250 and 2000 Hz references drop out, because the HA1 view ends up with 500 and 1000 Hz
    // only: 2.0 + 4.5 = 6.5 and 3.0 + 10.5 = 13.5.
    EXPECT_TRUE(levels_are(spl.get(), {{500, 2.0 + 4.5}, {1000, 3.0 + 10.5}}));
    // The views read without memory of their own: HA2 in place, HA1 and the
    // values to report shifted into a list of the caller's.
    Typed_Record_Ptr redd(redd_average());
    // Made before allocation is set to fail, since building a record needs memory.
    ASSERT_TRUE(redd);
    {
        FailAfter fail(0);
        Local_Level_List scratch;
        const Level_List* in_place = recd_view(record.get(), coupler_tag_HA2(), scratch.get());
        EXPECT_NE(in_place, scratch.get());
        EXPECT_TRUE(levels_are(in_place, pairs_of(regression.get())));
        // The scratch list is reused from here on, and a new view replaces what it held. The
        // pointer in in_place stays usable because it does not refer to scratch.
        EXPECT_TRUE(levels_are(recd_view(record.get(), coupler_tag_HA1(), scratch.get()),
                               {{500, 5.0 - 0.5}, {1000, 12.0 - 1.5}}));
        EXPECT_TRUE(levels_are(transform_values_view(record.get(), scratch.get()),
                               {{500, 5.0 - 0.5}, {1000, 12.0 - 1.5}}));
        // A tag that names no coupler and a record of another type both give null, not an empty
        // list.
        EXPECT_EQ(recd_view(record.get(), azimuth_tag_0(), scratch.get()), nullptr);
        EXPECT_EQ(recd_view(redd.get(), coupler_tag_HA1(), scratch.get()), nullptr);
        // The prediction's values, worked out with no record made.
        Local_Level_List predicted;
        EXPECT_TRUE(levels_are(
            recd_predicted_view(120, coupling_tag_EARMOLD(), coupler_tag_HA1(), predicted.get()),
            {{500, 5.0 - 0.5}, {1000, 12.0 - 1.5}}));
        EXPECT_TRUE(levels_are(
            recd_predicted_view(120, coupling_tag_EARMOLD(), coupler_tag_HA2(), predicted.get()),
            pairs_of(regression.get())));
        EXPECT_EQ(
            recd_predicted_view(120, coupling_tag_EARMOLD(), azimuth_tag_0(), predicted.get()),
            nullptr);
    }
}

// Measured values are stored as HA1 here, so the roles swap: HA1 is read in place and HA2 is
// worked out.
TEST_F(Recd, MeasuredHa1ValuesAndValidFrequencies) {
    Typed_Record_Ptr record(recd_predicted(24, coupling_tag_EARMOLD()));
    Level_List_Ptr measured = make_list({{500, 10.0}, {1000, 20.0}, {1100, 30.0}, {2000, 40.0}});
    ASSERT_EQ(recd_set_measured(record.get(), measured.get(), coupler_tag_HA1()), STATUS_OK);

    // Applied over every valid frequency: interpolated against log frequency
    // (1100 Hz shapes 1250 to 1600 Hz), held flat beyond 500 and 2000 Hz.
    const auto between = [](double f, double f1, double l1, double f2, double l2) {
        // Linear in level over log frequency. For 630 Hz between 500 Hz at 10 and 1000 Hz at 20
        // the fraction is about 0.333, giving 13.33.
        return l1 + (l2 - l1) * std::log10(f / f1) / std::log10(f2 / f1);
    };
    Level_List_Ptr ha1(recd_ha1(record.get()));
    // 1100 Hz is not a valid frequency, so it has no entry of its own, but 1250 Hz starts from its
    // 30 and comes to about 32.14.
    EXPECT_TRUE(levels_are(ha1.get(), {{200, 10.0},
                                       {250, 10.0},
                                       {315, 10.0},
                                       {400, 10.0},
                                       {500, 10.0},
                                       {630, between(630, 500, 10, 1000, 20)},
                                       {750, between(750, 500, 10, 1000, 20)},
                                       {800, between(800, 500, 10, 1000, 20)},
                                       {1000, 20.0},
                                       {1250, between(1250, 1100, 30, 2000, 40)},
                                       {1500, between(1500, 1100, 30, 2000, 40)},
                                       {1600, between(1600, 1100, 30, 2000, 40)},
                                       {2000, 40.0},
                                       {2500, 40.0},
                                       {3000, 40.0},
                                       {3150, 40.0},
                                       {4000, 40.0},
                                       {5000, 40.0},
                                       {6000, 40.0},
                                       {6300, 40.0},
                                       {8000, 40.0}}));
    // Held in HA1, the values are read in place: no copy, the same levels.
    Level_List_Ptr held_copy;
    const Level_List* read = transform_values_read(record.get(), &held_copy);
    EXPECT_FALSE(held_copy);
    EXPECT_TRUE(levels_are(read, pairs_of(ha1.get())));
    Level_List_Ptr ha2(recd_ha2(record.get()));
    // Going to HA2 adds HA1_to_HA2 and keeps only that table's frequencies: 10 + 0.5 and 20 + 1.5.
    // The rest of the grid is lost in this view.
    EXPECT_TRUE(levels_are(ha2.get(), {{500, 10.5}, {1000, 21.5}}));
    // The reference holds 250 to 2000 Hz: 250 Hz takes the RECD held flat.
    Level_List_Ptr spl(transform_to_spl(record.get()));
    EXPECT_TRUE(levels_are(spl.get(), {{250, 11.0}, {500, 12.0}, {1000, 23.0}, {2000, 44.0}}));
    // Coupling stays.
    Tag coupling = nullptr;
    recd_coupling(record.get(), &coupling);
    EXPECT_EQ(coupling, coupling_tag_EARMOLD());

    // A clone is deep: it outlives the original.
    Typed_Record_Ptr copy(typed_record_clone(record.get()));
    // The original goes first, so a clone that shared its lists would be reading freed memory
    // below.
    record.reset();
    Level_List_Ptr copy_spl(transform_to_spl(copy.get()));
    EXPECT_TRUE(levels_are(copy_spl.get(), {{250, 11.0}, {500, 12.0}, {1000, 23.0}, {2000, 44.0}}));
}

// A null record, list or coupler is STATUS_MISSING, while a wrong tag or record type is
// STATUS_NOT_POSSIBLE. The null output pointer of recd_coupling falls in the second group.
TEST_F(Recd, RefusesMissingArgumentsAndOtherRecordTypes) {
    Typed_Record_Ptr recd(recd_predicted(24, coupling_tag_FOAMTIP()));
    Typed_Record_Ptr redd(redd_average());
    Level_List_Ptr list = make_list({{1000, 1.0}});
    Tag tag = nullptr;
    EXPECT_EQ(recd_set_measured(nullptr, list.get(), coupler_tag_HA1()), STATUS_MISSING);
    EXPECT_EQ(recd_set_measured(recd.get(), nullptr, coupler_tag_HA1()), STATUS_MISSING);
    EXPECT_EQ(recd_set_measured(recd.get(), list.get(), nullptr), STATUS_MISSING);
    EXPECT_EQ(recd_set_measured(recd.get(), list.get(), azimuth_tag_0()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(recd_set_measured(redd.get(), list.get(), coupler_tag_HA1()), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(recd_coupling(nullptr, &tag), STATUS_MISSING);
    EXPECT_EQ(recd_coupling(recd.get(), nullptr), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(recd_coupling(redd.get(), &tag), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(recd_ha1(redd.get()), nullptr);
    EXPECT_EQ(recd_ha2(nullptr), nullptr);
    // The refused calls left the record as predicted.
    Level_List_Ptr ha2(recd_ha2(recd.get()));
    // ln 24 + 1 is about 4.18, above the adult 3.0, so the regression value stands.
    EXPECT_TRUE(levels_are(ha2.get(), {{1000, std::log(24.0) + 1.0}}));
}

TEST_F(Recd, AllocationFailureGivesNullOrAWholeRecord) {
    Level_List_Ptr measured = make_list({{500, 10.0}, {1000, 20.0}});
    // A first run without failures counts the allocations, which sets how many failure points the
    // loop below has to visit.
    const long needed =
        count_allocations([] { typed_record_destroy(recd_predicted(24, coupling_tag_EARMOLD())); });
    ASSERT_GT(needed, 0);
    for (long n = 0; n < needed; ++n) {
        SCOPED_TRACE(n);
        Typed_Record_Ptr record;
        {
            // The failure is confined to this block, so the checks after it run with memory
            // available again.
            FailAfter fail(n);
            record.reset(recd_predicted(24, coupling_tag_EARMOLD()));
        }
        if (n == 0) {
            EXPECT_FALSE(record);
        }
        // A later failure may end in no record or in a usable one; both are accepted here.
        if (!record) continue;
        // Whatever was made is usable and releasable.
        Level_List_Ptr spl(transform_to_spl(record.get()));
        EXPECT_TRUE(spl);
    }
    Typed_Record_Ptr record(recd_predicted(24, coupling_tag_EARMOLD()));
    Level_List_Ptr before(recd_ha2(record.get()));
    {
        FailAfter fail(0);
        // Storing needs memory of its own, and the old values may be given up only once that has
        // succeeded.
        EXPECT_EQ(recd_set_measured(record.get(), measured.get(), coupler_tag_HA1()),
                  STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(typed_record_clone(record.get()), nullptr);
    }
    Level_List_Ptr after(recd_ha2(record.get()));
    EXPECT_TRUE(levels_are(after.get(), pairs_of(before.get())));
    const long clone_needed =
        count_allocations([&] { typed_record_destroy(typed_record_clone(record.get())); });
    for (long n = 0; n < clone_needed; ++n) {
        FailAfter fail(n);
        // Cloning is stricter than predicting: a failure at any of its allocations must give null,
        // never a partial copy.
        EXPECT_EQ(typed_record_clone(record.get()), nullptr) << n;
    }
}

}  // namespace
