// Records built from tables while memory runs out: a table lost to the
// shortage is not a missing table, so the record is none rather than one
// without that table (a headphone REDD without its reference reads about
// 7.5 dB low, an ABR record without its correction converts nothing).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "assessment/audiogram_record.h"
#include "store/named_tables.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"
#include "transforms/list_helpers.h"
#include "transforms/recd.h"
#include "transforms/redd.h"
#include "transforms/reug.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

class Shortage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(load_shipped_data()); }
    static void TearDownTestSuite() { unload_store(); }
};

// What a record gives through its views, as pairs (empty for none).
using Views = std::vector<Pairs>;

struct Record_Case {
    std::string name;
    std::function<Typed_Record*()> make;
    std::function<Views(const Typed_Record*)> views;
};

Views transform_views(const Typed_Record* r) {
    Level_List_Ptr spl(transform_to_spl(r));
    Level_List_Ptr values(transform_values(r));
    return {pairs_of(spl.get()), pairs_of(values.get())};
}

Views recd_views(const Typed_Record* r) {
    Views v = transform_views(r);
    Level_List_Ptr ha1(recd_ha1(r));
    Level_List_Ptr ha2(recd_ha2(r));
    v.push_back(pairs_of(ha1.get()));
    v.push_back(pairs_of(ha2.get()));
    return v;
}

// Evoked-response thresholds in nHL through the record's correction and an
// insert-earphone RECD.
Views abr_views(const Typed_Record* r) {
    Typed_Record_Ptr recd(recd_predicted(600, coupling_tag_FOAMTIP()));
    Typed_Record_Ptr abr(typed_record_clone(r));
    Unit_Level_List_Ptr measured(make_unit_list(unit_tag_nHL(), {{1000, 45}}));
    if (!recd || !abr || abr_set_transform(abr.get(), recd.get()) != STATUS_OK ||
        abr_set_thresholds(abr.get(), measured.get()) != STATUS_OK) {
        return {};
    }
    Unit_Level_List_Ptr levels(make_unit_list(unit_tag_nHL(), {{500, 40}, {1000, 45}, {4000, 60}}));
    const Status status = audiogram_thresholds_to_spl(abr.get(), levels.get());
    return {pairs_of(status == STATUS_OK ? levels->list : nullptr)};
}

// Every single allocation failing in turn: the record is none or whole, and
// some failure hits a table lookup (the record count shows the sweep got
// that far).
TEST_F(Shortage, RecordsBuiltFromTablesAreNoneOrWhole) {
    const std::vector<Record_Case> cases = {
        {"redd_average", [] { return redd_average(); }, transform_views},
        {"reug_predicted 0 degrees", [] { return reug_predicted(600, azimuth_tag_0()); },
         transform_views},
        {"reug_predicted 45 degrees, 9 months", [] { return reug_predicted(9, azimuth_tag_45()); },
         transform_views},
        {"recd_predicted foam tip, 24 months",
         [] { return recd_predicted(24, coupling_tag_FOAMTIP()); }, recd_views},
        {"recd_predicted earmold, adult",
         [] { return recd_predicted(600, coupling_tag_EARMOLD()); }, recd_views},
        {"abr_record_create", [] { return abr_record_create(); }, abr_views},
    };
    for (const Record_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Typed_Record_Ptr reference(c.make());
        ASSERT_TRUE(reference);
        const Views whole = c.views(reference.get());
        for (const Pairs& p : whole) ASSERT_FALSE(p.empty());
        const long total = count_allocations([&] { Typed_Record_Ptr r(c.make()); });
        int none = 0;
        for (long k = 0; k < total; ++k) {
            kelvra::mem_fail_once(k);
            Typed_Record_Ptr r(c.make());
            kelvra::mem_fail_reset();
            if (!r) {
                ++none;
                continue;
            }
            EXPECT_EQ(whole, c.views(r.get())) << "allocation " << k + 1 << " failing";
        }
        EXPECT_EQ(none, total) << "every allocation of these records feeds them";
    }
}

// The lookup itself tells the two apart.
TEST_F(Shortage, LookupTellsMissingTableFromShortage) {
    Level_List* table = nullptr;
    EXPECT_EQ(STATUS_OK, find_named_table("No_Such_Table", &table));
    EXPECT_EQ(nullptr, table);
    EXPECT_EQ(STATUS_OK, find_level_table(kelvra::Table::HEADPHONE_REFERENCE, &table));
    ASSERT_NE(nullptr, table);
    level_list_free(table);
    kelvra::mem_fail_once(0);
    EXPECT_EQ(STATUS_OUT_OF_MEMORY, find_level_table(kelvra::Table::HEADPHONE_REFERENCE, &table));
    kelvra::mem_fail_reset();
    EXPECT_EQ(nullptr, table);
}

}  // namespace
