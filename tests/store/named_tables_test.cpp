#include "store/named_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "store/data_location.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"
#include "support/level_pairs.h"

namespace {

using kelvra::Kept_List;
using kelvra::Level_List_Ptr;
using kelvra::Level_Table;
using kelvra_test::Pairs;
using kelvra_test::pairs_of;
using kelvra_test::Raw_Record;
using kelvra_test::Table;

class NamedTables : public ::testing::Test {
  protected:
    void TearDown() override { kelvra_test::unload_store(); }
};

TEST_F(NamedTables, NothingIsFoundWithoutAStore) {
    kelvra_test::unload_store();
    EXPECT_EQ(nullptr, kelvra::find_named_table("RE_TO_SPL_ER3"));
    EXPECT_EQ(nullptr, kelvra::find_named_table(""));
}

TEST_F(NamedTables, ValueDecodesToASortedListWithTheLaterDuplicateWinning) {
    ASSERT_TRUE(kelvra_test::load_tables({
        {"Mixed", {{1000, 5.0}, {250, 3.0}, {1000, 7.0}}},
        {"Odd", {{65535, -0.1}, {0, 120.25}}},
    }));
    Level_List_Ptr mixed(kelvra::find_named_table("Mixed"));
    ASSERT_TRUE(mixed);
    EXPECT_EQ((Pairs{{250, 3.0}, {1000, 7.0}}), pairs_of(mixed.get()));
    EXPECT_EQ(kelvra::ENGINE_NO_LEVEL, mixed->overall);
    Level_List_Ptr odd(kelvra::find_named_table("Odd"));
    ASSERT_TRUE(odd);
    EXPECT_EQ((Pairs{{0, 120.25}, {65535, -0.1}}), pairs_of(odd.get()));
    EXPECT_EQ(nullptr, kelvra::find_named_table("mixed"));
}

TEST_F(NamedTables, ShortTailIsIgnoredAndAnEmptyValueIsAnEmptyList) {
    std::vector<std::uint8_t> forty = kelvra_test::table_value({"", {{500, 1.5}, {2000, -2.5}}});
    forty.resize(40, 0xAB);
    kelvra_test::TempDataFolder folder;
    folder.write_bytes(kelvra_test::data_file_bytes(
        std::vector<Raw_Record>{{"Forty", forty}, {"Empty", {}}}, kelvra_test::data_key()));
    ASSERT_EQ(0, kelvra::load_reference_data(folder.path().c_str()));

    Level_List_Ptr list(kelvra::find_named_table("Forty"));
    ASSERT_TRUE(list);
    EXPECT_EQ((Pairs{{500, 1.5}, {2000, -2.5}}), pairs_of(list.get()));
    Level_List_Ptr empty(kelvra::find_named_table("Empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(0u, kelvra::level_list_count(empty.get()));
}

TEST_F(NamedTables, EveryLookupReadsTheStoreCurrentNow) {
    ASSERT_TRUE(kelvra_test::load_tables({{"T", {{1000, 1.0}}}, {"T", {{1000, 9.0}}}}));
    Level_List_Ptr first(kelvra::find_named_table("T"));
    ASSERT_TRUE(first);
    EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(first.get()));

    ASSERT_TRUE(kelvra_test::load_tables({{"T", {{1000, 2.0}}}}));
    Level_List_Ptr second(kelvra::find_named_table("T"));
    ASSERT_TRUE(second);
    EXPECT_EQ((Pairs{{1000, 2.0}}), pairs_of(second.get()));
    // The list handed out earlier is the caller's own.
    EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(first.get()));
}

// A library table is decoded once at the load, as a lookup by name decodes
// it, and then read in place: sorted with the later duplicate winning, the
// file's reserved bytes and every free slot zero, one list for every view,
// and no memory taken by a view (a shortage does not empty it).
TEST_F(NamedTables, LibraryTableIsReadInPlaceAsDecodedAtTheLoad) {
    std::vector<std::uint8_t> mixed =
        kelvra_test::table_value({"", {{1000, 5.0}, {250, 3.0}, {1000, 7.0}}});
    for (std::size_t at = 0; at < mixed.size(); at += 16) {
        std::fill(mixed.begin() + at + 2, mixed.begin() + at + 8, 0xAB);  // reserved bytes
    }
    kelvra_test::Table descending{"", {}};
    Pairs ascending;
    for (std::uint16_t f = 3000; f >= 100; f -= 100) {
        descending.elements.push_back({f, f / 100.0});
        ascending.insert(ascending.begin(), {f, f / 100.0});
    }
    kelvra_test::TempDataFolder folder;
    folder.write_bytes(kelvra_test::data_file_bytes(
        std::vector<Raw_Record>{
            {kelvra::table_name(kelvra::Table::UCL_CONSTANT), mixed},
            {kelvra::table_name(kelvra::Table::UCL_COEFF2), kelvra_test::table_value(descending)}},
        kelvra_test::data_key()));
    ASSERT_EQ(0, kelvra::load_reference_data(folder.path().c_str()));

    const Level_Table view(kelvra::Table::UCL_CONSTANT);
    ASSERT_TRUE(view);
    const kelvra::Level_List* list = view.get();
    EXPECT_EQ((Pairs{{250, 3.0}, {1000, 7.0}}), pairs_of(list));
    EXPECT_EQ(kelvra::ENGINE_NO_LEVEL, list->overall);
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(list->elements);
    for (std::uint32_t i = 0; i < list->capacity; ++i) {
        const std::uint8_t* e = bytes + i * sizeof(kelvra::Element);
        const std::size_t zero_from = i < list->count ? 2 : 0;  // past the count: all of it
        const std::size_t zero_to = i < list->count ? 8 : sizeof(kelvra::Element);
        EXPECT_TRUE(std::all_of(e + zero_from, e + zero_to, [](std::uint8_t b) { return b == 0; }))
            << "slot " << i;
    }
    const Level_Table longer(kelvra::Table::UCL_COEFF2);  // beyond the list's own elements
    EXPECT_EQ(ascending, pairs_of(longer.get()));
    {
        kelvra_test::FailAfter fail(0);
        const Level_Table again(kelvra::Table::UCL_CONSTANT);
        EXPECT_EQ(list, again.get());
        EXPECT_EQ(ascending, pairs_of(Level_Table(kelvra::Table::UCL_COEFF2).get()));
    }
    EXPECT_FALSE(Level_Table(kelvra::Table::UCL_COEFF1));  // not in the file
    kelvra_test::unload_store();
    EXPECT_FALSE(Level_Table(kelvra::Table::UCL_CONSTANT));
}

// A view keeps reading its own store while a load replaces it; a view taken
// after the load (nested on the same thread) reads the new one, and the
// replaced store is released by the first load after the view ends.
TEST_F(NamedTables, ViewKeepsItsStoreThroughALoad) {
    const std::string name = kelvra::table_name(kelvra::Table::HL_TO_SPL);
    kelvra_test::TempDataFolder one({{name, {{1000, 1.0}}}});
    kelvra_test::TempDataFolder two({{name, {{1000, 2.0}}}});
    ASSERT_EQ(0, kelvra::load_reference_data(one.path().c_str()));
    {
        const Level_Table held(kelvra::Table::HL_TO_SPL);
        ASSERT_EQ(0, kelvra::load_reference_data(two.path().c_str()));
        const Level_Table now(kelvra::Table::HL_TO_SPL);
        EXPECT_EQ((Pairs{{1000, 2.0}}), pairs_of(now.get()));
        EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(held.get()));
        EXPECT_EQ(1u, kelvra::store_retired_count());
    }
    ASSERT_EQ(0, kelvra::load_reference_data(one.path().c_str()));
    EXPECT_EQ(0u, kelvra::store_retired_count());
    EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(Level_Table(kelvra::Table::HL_TO_SPL).get()));
}

// A record's kept table holds its store: the store stays readable through a
// reload and an unload while any hold on it lives (a copy holds it once more,
// taking no memory), and the first load after the last hold ends releases it.
TEST_F(NamedTables, KeptTableHoldsItsStoreUntilTheLastHoldEnds) {
    const std::string name = kelvra::table_name(kelvra::Table::HL_TO_SPL);
    kelvra_test::TempDataFolder one({{name, {{1000, 1.0}}}});
    kelvra_test::TempDataFolder two({{name, {{1000, 2.0}}}});
    ASSERT_EQ(0, kelvra::load_reference_data(one.path().c_str()));
    {
        Kept_List kept;
        kept.keep_table(kelvra::Table::HL_TO_SPL);
        Kept_List copy;
        {
            kelvra_test::FailAfter fail(0);
            ASSERT_TRUE(copy.copy_from(kept));
        }
        EXPECT_EQ(kept.get(), copy.get());
        ASSERT_EQ(0, kelvra::load_reference_data(two.path().c_str()));
        EXPECT_EQ(1u, kelvra::store_retired_count());
        EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(kept.get()));
        EXPECT_EQ((Pairs{{1000, 2.0}}), pairs_of(Level_Table(kelvra::Table::HL_TO_SPL).get()));

        kept.reset();  // `copy` still holds the first store; the second is released
        ASSERT_EQ(0, kelvra::load_reference_data(one.path().c_str()));
        EXPECT_EQ(1u, kelvra::store_retired_count());
        kelvra_test::unload_store();
        EXPECT_EQ(1u, kelvra::store_retired_count());
        EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(copy.get()));
        EXPECT_FALSE(kept);
    }
    ASSERT_EQ(0, kelvra::load_reference_data(two.path().c_str()));
    EXPECT_EQ(0u, kelvra::store_retired_count());
}

// A list of the record's own is copied, and a copy that runs out of memory
// keeps none; a table the file lacks is none.
TEST_F(NamedTables, KeptListOfItsOwnIsCopied) {
    ASSERT_TRUE(kelvra_test::load_tables({{"Other", {{1000, 1.0}}}}));
    Kept_List own;
    own.own(Level_List_Ptr(kelvra::find_named_table("Other")));
    Kept_List copy;
    ASSERT_TRUE(copy.copy_from(own));
    EXPECT_NE(own.get(), copy.get());
    EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(copy.get()));
    {
        kelvra_test::FailAfter fail(0);
        EXPECT_FALSE(copy.copy_from(own));
    }
    EXPECT_FALSE(copy);
    copy.keep_table(kelvra::Table::HL_TO_SPL);
    EXPECT_FALSE(copy);
}

// A table's overall level is the power sum of its levels without 750, 1500
// and 3000 Hz, worked out once for each store: a reload gives the new one.
TEST_F(NamedTables, OverallLevelOfATableIsThatOfItsStore) {
    const std::string name = kelvra::table_name(kelvra::Table::LTASS_70);
    const std::string empty = kelvra::table_name(kelvra::Table::LTASS_ADULT_SOFT);
    ASSERT_TRUE(
        kelvra_test::load_tables({{name, {{750, 90.0}, {1000, 60.0}, {2000, 60.0}}}, {empty, {}}}));
    const double sum = 60.0 + 10.0 * std::log10(2.0);
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_NEAR(sum, Level_Table(kelvra::Table::LTASS_70).overall(), 1e-12);
    }
    EXPECT_EQ(kelvra::ENGINE_NO_LEVEL, Level_Table(kelvra::Table::LTASS_ADULT_SOFT).overall());
    EXPECT_EQ(kelvra::ENGINE_NO_LEVEL, Level_Table(kelvra::Table::LTASS_ADULT_LOUD).overall());
    ASSERT_TRUE(kelvra_test::load_tables({{name, {{1000, 70.0}}}}));
    EXPECT_NEAR(70.0, Level_Table(kelvra::Table::LTASS_70).overall(), 1e-12);
}

}  // namespace
