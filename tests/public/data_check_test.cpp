// Kelvra::check_tarvik_path: what a folder's kelvra.dat lacks, told without
// loading it; set_tarvik_path goes on loading a file that lacks tables.
#include <gtest/gtest.h>
#include <tarvik/kelvra.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "store/named_tables.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"

namespace {

using kelvra_test::Table;
using kelvra_test::TempDataFolder;
using Tarvik::Kelvra;

// Every table the library reads, each with one ordinary level, but with
// `change` applied to the table named `name` (nullptr: drop it).
std::vector<Table> full_set(const std::string& name = "",
                            const std::vector<std::pair<std::uint16_t, double>>* change = nullptr) {
    std::vector<Table> tables;
    for (const std::string& n : kelvra_test::library_table_names()) {
        if (n == name && change == nullptr) continue;
        tables.push_back(
            {n, n == name ? *change : std::vector<std::pair<std::uint16_t, double>>{{1000, 10.0}}});
    }
    return tables;
}

struct Found {
    Tarvik::Data_File_Check state;
    std::vector<std::string> missing;
    int count;
};

Found check(const std::string& folder, int capacity = 70) {
    std::vector<const char*> names(static_cast<std::size_t>(capacity), nullptr);
    Found f{};
    f.count = -1;
    f.state = Kelvra::check_tarvik_path(folder.c_str(), names.data(), capacity, &f.count);
    for (int i = 0; i < f.count && i < capacity; ++i) f.missing.push_back(names[i]);
    return f;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(DataFileCheck, ShippedFileIsComplete) {
    const Found f = check(KELVRA_BINARY_DIR "/share/kelvra");
    EXPECT_EQ(f.state, Tarvik::DATA_FILE_COMPLETE);
    EXPECT_EQ(f.count, 0);
}

// Missing and unusable tables, named in the library's order; a level of
// exactly 1000 dB is still taken.
TEST(DataFileCheck, NamesTheTablesAFileLacksOrHoldsDamaged) {
    using Rows = std::vector<std::pair<std::uint16_t, double>>;
    const Rows empty, not_a_number{{500, 1.0}, {1000, kNaN}}, too_large{{1000, -1000.5}},
        edge{{1000, 1000.0}, {2000, -1000.0}};
    const struct {
        const char* what;
        std::vector<Table> tables;
        Tarvik::Data_File_Check state;
        std::vector<std::string> missing;
    } cases[] = {
        {"all there", full_set(), Tarvik::DATA_FILE_COMPLETE, {}},
        {"edge levels", full_set("FS_CT_X", &edge), Tarvik::DATA_FILE_COMPLETE, {}},
        {"6cct missing", full_set("6cct"), Tarvik::DATA_FILE_LACKS_TABLE, {"6cct"}},
        {"no element", full_set("LTASS_70", &empty), Tarvik::DATA_FILE_DAMAGED_TABLE, {"LTASS_70"}},
        {"NaN",
         full_set("RETSPL_LS45", &not_a_number),
         Tarvik::DATA_FILE_DAMAGED_TABLE,
         {"RETSPL_LS45"}},
        {"beyond 1000",
         full_set("averageShapeCN", &too_large),
         Tarvik::DATA_FILE_DAMAGED_TABLE,
         {"averageShapeCN"}},
        {"only two",
         {{"UL_Coeff2", {{1000, 1.0}}}, {"BTE_MLE", {{1000, 1.0}}}},
         Tarvik::DATA_FILE_LACKS_TABLE,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDataFolder folder(c.tables);
        const Found f = check(folder.path());
        EXPECT_EQ(f.state, c.state);
        if (std::string(c.what) == "only two") {
            EXPECT_EQ(f.count, 64);
            ASSERT_EQ(f.missing.size(), 64u);
            EXPECT_EQ(f.missing[0], "Tarvik5_Matrix_HL_RESPL");
            EXPECT_EQ(f.missing[5], "RE_TO_SPL_ER3");  // UL_Coeff2 is held
            EXPECT_EQ(f.missing.back(), "averageShapeCN");
        } else {
            EXPECT_EQ(f.missing, c.missing);
        }
    }
}

TEST(DataFileCheck, TellsFilesTheLibraryWouldNotLoad) {
    const TempDataFolder none;
    EXPECT_EQ(check(none.path()).state, Tarvik::DATA_FILE_UNREADABLE);
    EXPECT_EQ(Kelvra::check_tarvik_path(nullptr), Tarvik::DATA_FILE_UNREADABLE);

    const TempDataFolder garbage;
    garbage.write_bytes(std::vector<std::uint8_t>(64, 0x5a));
    EXPECT_EQ(check(garbage.path()).state, Tarvik::DATA_FILE_NO_RECORD);

    // A packed file (digest first) with a byte of a later record changed.
    std::vector<std::uint8_t> bytes = kelvra_test::packed_file_bytes(full_set());
    bytes[bytes.size() / 2] ^= 0x01;
    const TempDataFolder broken;
    broken.write_bytes(bytes);
    const Found f = check(broken.path());
    EXPECT_EQ(f.state, Tarvik::DATA_FILE_DIGEST_BROKEN);
    EXPECT_EQ(f.count, 0);
}

// The count is whole whatever the room; names go only where there is room.
TEST(DataFileCheck, WritesNoMoreNamesThanItHasRoomFor) {
    const TempDataFolder folder(std::vector<Table>{{"BTE_MLE", {{1000, 1.0}}}});
    const char* names[2] = {nullptr, nullptr};
    int count = 0;
    EXPECT_EQ(Kelvra::check_tarvik_path(folder.path().c_str(), names, 1, &count),
              Tarvik::DATA_FILE_LACKS_TABLE);
    EXPECT_EQ(count, 65);
    EXPECT_STREQ(names[0], "Tarvik5_Matrix_HL_RESPL");
    EXPECT_EQ(names[1], nullptr);
    EXPECT_EQ(Kelvra::check_tarvik_path(folder.path().c_str()), Tarvik::DATA_FILE_LACKS_TABLE);
}

// Checking loads nothing; loading still takes a file that lacks tables.
TEST(DataFileCheck, LeavesTheStoreAndLoadingTakesPartialFiles) {
    ASSERT_TRUE(kelvra_test::load_shipped_data());
    const TempDataFolder partial(std::vector<Table>{{"BTE_MLE", {{1000, 1.0}}}});
    EXPECT_EQ(check(partial.path()).state, Tarvik::DATA_FILE_LACKS_TABLE);
    kelvra::Level_List_Ptr still(kelvra::find_named_table("6cct"));
    EXPECT_NE(still, nullptr);
    EXPECT_TRUE(Kelvra::set_tarvik_path(partial.path().c_str()));
    kelvra::Level_List_Ptr gone(kelvra::find_named_table("6cct"));
    EXPECT_EQ(gone, nullptr);
    ASSERT_TRUE(kelvra_test::load_shipped_data());
}

// Each allocation of the check failing alone gives OUT_OF_MEMORY and no
// names; the same check then completes.
TEST(DataFileCheck, RunningOutOfMemoryIsReported) {
    const TempDataFolder folder(full_set("6cct"));
    const long allocations = kelvra_test::count_allocations([&] { check(folder.path()); });
    ASSERT_GT(allocations, 0);
    for (long n = 0; n < allocations; ++n) {
        SCOPED_TRACE(n);
        int count = -1;
        Tarvik::Data_File_Check state;
        {
            const kelvra_test::FailAfter fail(n);
            state = Kelvra::check_tarvik_path(folder.path().c_str(), nullptr, 0, &count);
        }
        EXPECT_EQ(state, Tarvik::DATA_FILE_OUT_OF_MEMORY);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(check(folder.path()).missing, std::vector<std::string>{"6cct"});
}
