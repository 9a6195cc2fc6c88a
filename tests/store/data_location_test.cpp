/*
 * Tests how a folder name becomes the path of the data file, and which files a load accepts as the
 * new current store. That store is shared by the whole process, so the fixture empties it around
 * each test. A load answers 0 whenever a store is current afterwards, even if it is the earlier
 * one, so tests also look up a level to learn which file it came from. Temporary folders supply
 * good, missing, damaged and unreadable files, and further tests cover the release of replaced
 * stores and running out of memory.
 */
#include "store/data_location.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/named_tables.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"

namespace {

using kelvra_test::Raw_Record;
using kelvra_test::Table;
using kelvra_test::TempDataFolder;

#if defined(_WIN32)
const std::string SEP = "\\";
const std::string OTHER_SEP = "/";
#else
const std::string SEP = "/";
const std::string OTHER_SEP = "\\";
#endif

std::string joined(const char* folder) {
    char path[kelvra::STORE_PATH_SIZE];
    kelvra::store_join_path(folder, path);
    return path;
}

// The first level of table `name`, or a marker when it is not found.
double level_of(const char* name) {
    kelvra::Level_List_Ptr list(kelvra::find_named_table(name));
    // A missing table and an empty one give the same marker; the tables here hold only positive
    // levels, so -1.0 can't be a real one.
    if (!list || kelvra::level_list_count(list.get()) == 0) return -1.0;
    return kelvra::level_list_first(list.get())->level;
}

TEST(StorePath, SeparatorIsAddedOnlyWhenMissingAndTheJoinIsCutAt1023) {
    const std::string f1013(1013, 'd');
    struct Case {
        std::string folder;
        std::string expected;
    };
    // The result holds at most 1023 characters and "kelvra.dat" has 10. A folder of 1013 plus a
    // separator leaves 9, which drops the last "t"; when the separator is already the 1013th
    // character, the name fits whole.
    const Case cases[] = {
        {"tables", "tables" + SEP + "kelvra.dat"},
        {"tables" + SEP, "tables" + SEP + "kelvra.dat"},
        {"tables" + OTHER_SEP, "tables" + OTHER_SEP + SEP + "kelvra.dat"},
        {"", SEP + "kelvra.dat"},
        {f1013, f1013 + SEP + "kelvra.da"},
        {f1013 + "d", f1013 + "d" + SEP + "kelvra.d"},
        {std::string(1012, 'd') + SEP, std::string(1012, 'd') + SEP + "kelvra.dat"},
        {std::string(1022, 'd'), std::string(1022, 'd') + SEP},
        {std::string(1023, 'd'), std::string(1023, 'd')},
        {std::string(2000, 'd'), std::string(1023, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.size());
        EXPECT_EQ(c.expected, joined(c.folder.c_str()));
    }
    EXPECT_EQ(SEP + "kelvra.dat", joined(nullptr));
}

class Store : public ::testing::Test {
  protected:
    void SetUp() override { kelvra_test::unload_store(); }
    void TearDown() override { kelvra_test::unload_store(); }
};

TEST_F(Store, MissingFileLoadsNothingAndKeepsAnEarlierStore) {
    TempDataFolder empty_folder;
    TempDataFolder folder_named_like_the_file;
    // A directory takes the data file's name, so the path exists but can't be read as a file.
    std::filesystem::create_directory(folder_named_like_the_file.file());
    EXPECT_EQ(1, kelvra::load_reference_data(empty_folder.path().c_str()));
    EXPECT_EQ(1, kelvra::load_reference_data(folder_named_like_the_file.path().c_str()));
    EXPECT_EQ(1, kelvra::load_reference_data(nullptr));
    EXPECT_EQ(nullptr, kelvra::current_store());
    EXPECT_EQ(-1.0, level_of("A"));

    TempDataFolder good({{"A", {{1000, 1.0}}}});
    ASSERT_EQ(0, kelvra::load_reference_data(good.path().c_str()));
    kelvra::Reference_Store* first = kelvra::current_store();
    // Now 0 means only that a store is present; the unchanged pointer and level show that the
    // failed loads left it alone.
    EXPECT_EQ(0, kelvra::load_reference_data(empty_folder.path().c_str()));
    EXPECT_EQ(0, kelvra::load_reference_data(folder_named_like_the_file.path().c_str()));
    EXPECT_EQ(0, kelvra::load_reference_data(nullptr));
    EXPECT_EQ(first, kelvra::store_open_file(nullptr));
    EXPECT_EQ(1.0, level_of("A"));
}

TEST_F(Store, SecondSuccessfulLoadReplacesTheFirst) {
    TempDataFolder one({{"A", {{1000, 1.0}}}, {"B", {{1000, 2.0}}}});
    TempDataFolder two({{"B", {{1000, 3.0}}}});
    ASSERT_EQ(0, kelvra::load_reference_data(one.path().c_str()));
    EXPECT_EQ(2.0, level_of("B"));
    ASSERT_EQ(0, kelvra::load_reference_data(two.path().c_str()));
    // The second file replaces the whole store rather than merging into it, so a table found only
    // in the first is gone.
    EXPECT_EQ(-1.0, level_of("A"));
    EXPECT_EQ(3.0, level_of("B"));
}

// The first level of table `name` in `store` itself, or a marker.
double level_in(const kelvra::Reference_Store* store, const char* name) {
    kelvra::Byte_Blob key{static_cast<std::uint32_t>(std::strlen(name)),
                          reinterpret_cast<std::uint8_t*>(const_cast<char*>(name))};
    std::uint32_t number = 0;
    // Looks in the given store's own table, because find_named_table would answer from whichever
    // store is current.
    if (!kelvra::record_table_lookup(store->table, &key, &number)) return -1.0;
    const std::uint8_t* value = kelvra::record_table_value_bytes(store->table, number);
    if (value == nullptr) return -1.0;
    kelvra::Level_List_Ptr list(
        kelvra::level_list_from_elements(value, store->table->entries[number].value_length));
    if (!list || kelvra::level_list_count(list.get()) == 0) return -1.0;
    return kelvra::level_list_first(list.get())->level;
}

// Reloading in a loop keeps no replaced store; one that a lookup still holds
// stays readable through later loads and is released by the first load after
// the lookup ends.
TEST_F(Store, ReplacedStoresAreReleasedOnceNoLookupHoldsThem) {
    TempDataFolder one({{"A", {{1000, 1.0}}}});
    TempDataFolder two({{"A", {{1000, 2.0}}}});
    for (int i = 0; i < 50; ++i) {
        // Even passes load `two` and odd ones `one`, so the last pass, 49, leaves A at 1.0.
        ASSERT_EQ(0, kelvra::load_reference_data((i % 2 ? one : two).path().c_str()));
        EXPECT_EQ(0u, kelvra::store_retired_count()) << i;
    }
    {
        const kelvra::Store_Read held;  // a lookup in flight on the last store, from `one`
        ASSERT_NE(held.store(), nullptr);
        ASSERT_EQ(0, kelvra::load_reference_data(two.path().c_str()));
        ASSERT_EQ(0, kelvra::load_reference_data(one.path().c_str()));
        // Counts the held store and the one from `two` that was current only between these loads:
        // while a lookup is in flight, neither is released.
        EXPECT_EQ(2u, kelvra::store_retired_count());
        EXPECT_EQ(1.0, level_in(held.store(), "A"));
        // The current store also came from `one` and has the same level, so only the pointers tell
        // the two apart.
        EXPECT_NE(held.store(), kelvra::current_store());
    }
    ASSERT_EQ(0, kelvra::load_reference_data(two.path().c_str()));
    EXPECT_EQ(0u, kelvra::store_retired_count());
    EXPECT_EQ(2.0, level_of("A"));
}

// A file that yields no record is no data: it neither becomes the store nor
// displaces an earlier one, and the answer is that of a missing file.
TEST_F(Store, FileWithoutAnyRecordDoesNotReplaceTheStore) {
    std::vector<std::uint8_t> total_four = kelvra_test::data_file_bytes(std::vector<Table>{});
    std::vector<std::uint8_t> broken_first = kelvra_test::data_file_bytes(
        std::vector<Raw_Record>{{"A", std::vector<std::uint8_t>(40)}}, kelvra_test::data_key());
    // The total, both lengths and the name take 4 + 4 + 1 + 4 = 13 bytes, so 3 of the value's 40
    // bytes remain.
    broken_first.resize(16);  // the first value's bytes are cut off
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"other key",
         kelvra_test::data_file_bytes(std::vector<Raw_Record>{{"A", {1, 2, 3}}, {"B", {4, 5, 6}}},
                                      "Other-Key1")},
        {"total of 4", total_four},
        {"first record cut off", broken_first},
        {"13 bytes of garbage", std::vector<std::uint8_t>(13, 0x5A)},
    };
    TempDataFolder good({{"Good", {{1000, 1.0}}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataFolder bad;
        bad.write_bytes(c.bytes);
        // Without this, the good store from the previous case would turn the expected 1 into 0.
        kelvra_test::unload_store();
        EXPECT_EQ(1, kelvra::load_reference_data(bad.path().c_str()));
        EXPECT_EQ(nullptr, kelvra::current_store());

        ASSERT_EQ(0, kelvra::load_reference_data(good.path().c_str()));
        EXPECT_EQ(0, kelvra::load_reference_data(bad.path().c_str()));
        EXPECT_EQ(1.0, level_of("Good"));
    }
}

TEST_F(Store, DamagedFileWithSomeRecordsBecomesCurrent) {
    std::vector<std::uint8_t> bytes = kelvra_test::data_file_bytes(std::vector<Table>{
        {"A", {{250, 1.0}}}, {"B", {{250, 2.0}}}, {"C", {{250, 3.0}, {500, 3.0}}}});
    // Records of 1+16 bytes, starting at 4: A at 4, B at 29, C from 54 on.
    bytes.resize(64);
    TempDataFolder damaged;
    damaged.write_bytes(bytes);
    ASSERT_TRUE(kelvra_test::load_tables({{"Old", {{250, 9.0}}}}));
    ASSERT_EQ(0, kelvra::load_reference_data(damaged.path().c_str()));
    EXPECT_EQ(1.0, level_of("A"));
    EXPECT_EQ(2.0, level_of("B"));
    EXPECT_EQ(-1.0, level_of("C"));
    EXPECT_EQ(-1.0, level_of("Old"));
}

TEST_F(Store, MemoryFailureDuringALoadKeepsTheEarlierStore) {
    TempDataFolder next({{"New1", {{250, 1.0}}},
                         {"New2", {{250, 2.0}}},
                         {"New3", {{250, 3.0}}},
                         {"New4", {{250, 4.0}}}});
    const long needed =
        kelvra_test::count_allocations([&] { kelvra::load_reference_data(next.path().c_str()); });
    // Finding the last table shows that the counted load ran to its end, so `needed` covers a
    // complete load.
    ASSERT_EQ(4.0, level_of("New4"));
    ASSERT_TRUE(kelvra_test::load_tables({{"Old", {{250, 9.0}}}}));
    for (long n = 0; n < needed; ++n) {
        SCOPED_TRACE(n);
        int result;
        {
            // The inner scope ends the forced failure before the checks below, which need memory
            // themselves.
            kelvra_test::FailAfter fail(n);
            result = kelvra::load_reference_data(next.path().c_str());
        }
        EXPECT_EQ(0, result);
        EXPECT_EQ(9.0, level_of("Old"));
        // Unlike a damaged file, a load that runs out of memory must not make the records read so
        // far current.
        EXPECT_EQ(-1.0, level_of("New1"));
    }
}

// A 1013-character folder leaves room for the separator and "kelvra.da".
TEST_F(Store, LoadOpensTheCutPath) {
    TempDataFolder base;
    std::string folder = base.path();
    while (folder.size() < 1013) {
        const std::size_t left = 1013 - folder.size();
        // Each pass adds a separator and `step` characters, keeping folder names within 200. With
        // 202 left, a step of 200 would leave 1, room for a bare separator only; 199 leaves 2,
        // enough for a separator and one "x".
        const std::size_t step = left > 201 ? (left == 202 ? 199 : 200) : left - 1;
        folder += SEP + std::string(step, 'x');
    }
    ASSERT_EQ(1013u, folder.size());
    std::filesystem::create_directories(folder);
    TempDataFolder source({{"Cut", {{1000, 4.5}}}});
    // Only the shortened name exists in this folder, so the load can succeed only by opening the
    // cut path.
    std::filesystem::copy_file(source.file(), folder + SEP + "kelvra.da");
    ASSERT_EQ(0, kelvra::load_reference_data(folder.c_str()));
    EXPECT_EQ(4.5, level_of("Cut"));
}

}  // namespace
