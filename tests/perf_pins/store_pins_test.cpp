// What the data store must keep doing however fast it gets: every lookup
// hands out a list of the caller's own, a reload is seen by the next lookup,
// the first record of a name wins, and lookups may race on a fresh store.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data_file_writer.h"
#include "store/data_location.h"
#include "store/named_tables.h"
#include "store/record_table.h"
#include "support/data_file.h"
#include "support/level_pairs.h"

namespace {

using kelvra::Level_List_Ptr;
using kelvra_test::Pairs;
using kelvra_test::pairs_of;
using kelvra_test::Table;

class StorePins : public ::testing::Test {
  protected:
    void TearDown() override { kelvra_test::unload_store(); }
};

TEST_F(StorePins, TwoLookupsGiveTwoIndependentLists) {
    ASSERT_TRUE(kelvra_test::load_tables({{"T", {{250, 1.0}, {1000, 2.0}}}}));
    Level_List_Ptr first(kelvra::find_named_table("T"));
    Level_List_Ptr second(kelvra::find_named_table("T"));
    ASSERT_TRUE(first && second);
    ASSERT_NE(first.get(), second.get());
    EXPECT_NE(first->elements, second->elements);

    ASSERT_EQ(kelvra::STATUS_OK, kelvra::level_list_set(first.get(), 250, 50.0));
    ASSERT_EQ(kelvra::STATUS_OK, kelvra::level_list_set(first.get(), 4000, 9.0));
    EXPECT_EQ((Pairs{{250, 1.0}, {1000, 2.0}}), pairs_of(second.get()));
    first.reset();
    // Neither the change nor the release reached the store.
    Level_List_Ptr third(kelvra::find_named_table("T"));
    ASSERT_TRUE(third);
    EXPECT_EQ((Pairs{{250, 1.0}, {1000, 2.0}}), pairs_of(third.get()));
    EXPECT_EQ((Pairs{{250, 1.0}, {1000, 2.0}}), pairs_of(second.get()));
}

// Through the public call a fitting application makes, then a lookup.
TEST_F(StorePins, SecondSetTarvikPathIsSeenByTheNextLookup) {
    kelvra_test::TempDataFolder one({{"T", {{1000, 1.0}}}, {"Only_In_One", {{500, 5.0}}}});
    kelvra_test::TempDataFolder two({{"T", {{1000, 2.0}, {2000, 3.0}}}});
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(one.path().c_str()));
    Level_List_Ptr before(kelvra::find_named_table("T"));
    ASSERT_TRUE(before);
    EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(before.get()));

    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(two.path().c_str()));
    Level_List_Ptr after(kelvra::find_named_table("T"));
    ASSERT_TRUE(after);
    EXPECT_EQ((Pairs{{1000, 2.0}, {2000, 3.0}}), pairs_of(after.get()));
    EXPECT_EQ(nullptr, kelvra::find_named_table("Only_In_One"));
    // Rewriting the first folder and loading it again is seen as well.
    one.write({{"T", {{1000, 4.0}}}});
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(one.path().c_str()));
    Level_List_Ptr again(kelvra::find_named_table("T"));
    ASSERT_TRUE(again);
    EXPECT_EQ((Pairs{{1000, 4.0}}), pairs_of(again.get()));
    EXPECT_EQ((Pairs{{1000, 1.0}}), pairs_of(before.get()));
}

// Many names, each stored twice, with more records than the first index
// size: every name finds its first value, absent names find nothing.
TEST_F(StorePins, FirstRecordOfANameWinsAmongMany) {
    std::vector<Table> tables;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) {
            tables.push_back({"Table_" + std::to_string(i), {{1000, i + 1000.0 * round}}});
        }
    }
    ASSERT_TRUE(kelvra_test::load_tables(tables));
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        Level_List_Ptr list(kelvra::find_named_table(("Table_" + std::to_string(i)).c_str()));
        ASSERT_TRUE(list);
        EXPECT_EQ((Pairs{{1000, static_cast<double>(i)}}), pairs_of(list.get()));
    }
    for (const char* absent : {"Table_150", "Table_", "table_1", "", "Table_1 "}) {
        EXPECT_EQ(nullptr, kelvra::find_named_table(absent)) << absent;
    }
}

// A second parse into the same table appends; the first record still wins.
TEST(RecordTablePins, SecondParseAppendsAndTheFirstRecordStillWins) {
    const std::string key = kelvra_test::data_key();
    auto value = [](const char* text) {
        return std::vector<std::uint8_t>(text, text + std::char_traits<char>::length(text));
    };
    const auto a = kelvra_pack::build_data_file({{"A", value("one")}, {"B", value("two")}}, key);
    const auto b = kelvra_pack::build_data_file({{"B", value("three")}, {"C", value("four")}}, key);
    kelvra::Record_Table_Ptr table(
        kelvra::record_table_create(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    ASSERT_TRUE(table);
    ASSERT_EQ(kelvra::STATUS_OK, kelvra::record_table_parse(table.get(), a.data(), a.size()));
    ASSERT_EQ(kelvra::STATUS_OK, kelvra::record_table_parse(table.get(), b.data(), b.size()));
    ASSERT_EQ(4u, table->count);
    for (const auto& [name, expected] : std::vector<std::pair<std::string, std::string>>{
             {"A", "one"}, {"B", "two"}, {"C", "four"}}) {
        kelvra::Byte_Blob key_blob{static_cast<std::uint32_t>(name.size()),
                                   reinterpret_cast<std::uint8_t*>(const_cast<char*>(name.data()))};
        kelvra::Byte_Blob_Ptr found(kelvra::record_table_find(table.get(), &key_blob));
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(expected,
                  std::string(reinterpret_cast<const char*>(found->bytes), found->length));
    }
}

// Lookups of a store nobody has read yet, from several threads at once, all
// give the stored lists (run it under ThreadSanitizer to see races).
TEST_F(StorePins, ConcurrentFirstLookupsAgree) {
    std::vector<Table> tables;
    for (int i = 0; i < 40; ++i) {
        Table t{"Shared_" + std::to_string(i), {}};
        for (std::uint16_t f = 125; f <= 8000; f *= 2)
            t.elements.push_back({f, i * 0.5 + f / 1000.0});
        tables.push_back(t);
    }
    for (int run = 0; run < 5; ++run) {
        ASSERT_TRUE(kelvra_test::load_tables(tables));
        constexpr int kThreads = 4;
        std::vector<std::vector<Pairs>> seen(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 40; ++i) {
                    Level_List_Ptr list(
                        kelvra::find_named_table(("Shared_" + std::to_string(i)).c_str()));
                    seen[t].push_back(list ? pairs_of(list.get()) : Pairs{});
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < kThreads; ++t) {
            for (int i = 0; i < 40; ++i) {
                Pairs expected(tables[i].elements.begin(), tables[i].elements.end());
                EXPECT_EQ(expected, seen[t][i]) << "thread " << t << ", table " << i;
            }
        }
    }
}

}  // namespace
