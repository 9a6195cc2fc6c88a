#include "store/named_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/data_location.h"
#include "support/data_file.h"
#include "support/level_pairs.h"

namespace {

using kelvra::Level_List_Ptr;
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

}  // namespace
