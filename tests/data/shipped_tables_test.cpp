// The shipped data file, read through the library's own table lookup: every
// name the library looks up is there, on the frequencies it is read at, and
// the speech spectra sum to their nominal levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "levels/level_list.h"
#include "store/named_tables.h"
#include "support/data_file.h"
#include "tarvik/input_signal.h"
#include "tarvik/levels.h"

namespace {

using kelvra::Level_List_Ptr;
// Filled during static initialisation, before the fixture below has loaded anything, so
// library_table_names() has to work without the data file.
const std::vector<std::string> kLibraryTableNames = kelvra_test::library_table_names();

// Steps through the list until the library returns null, so the result keeps the list's own order.
// The test compares vectors, which means order counts as well as content.
std::vector<std::uint16_t> frequencies_of(const kelvra::Level_List* list) {
    std::vector<std::uint16_t> out;
    for (const kelvra::Element* e = kelvra::level_list_first(list); e != nullptr;
         e = kelvra::level_list_next(list, e))
        out.push_back(e->frequency);
    return out;
}

// The frequencies a table is read at: the full grid, or the ones it is
// defined for.
std::vector<std::uint16_t> expected_frequencies(const std::string& name) {
    // The one table with its own fixed set of four frequencies; it never reaches the grid loop.
    if (name == "nHL_to_eHL") return {500, 1000, 2000, 4000};
    std::vector<std::uint16_t> grid;
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i) {
        const std::uint16_t f = Tarvik::ALL_VALID_FREQUENCIES[i];
        // rfind with start 0 can match only at the beginning, so this is a prefix test. Stopping
        // at the first frequency above 1000 Hz relies on the grid being ascending.
        if (name.rfind("Venting_Correction_", 0) == 0 && f > 1000) break;
        grid.push_back(f);
    }
    return grid;
}

// The store is loaded once for the whole suite and released after its last test, so the tests
// share it and must only read from it.
class ShippedTables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kelvra_test::load_shipped_data()); }
    static void TearDownTestSuite() { kelvra_test::unload_store(); }
};

TEST_F(ShippedTables, EveryLibraryNameIsFoundOnItsFrequencies) {
    ASSERT_EQ(kLibraryTableNames.size(), 66u);
    // A set drops repeats, so 66 here as well means no name is listed twice. Without this a
    // duplicate could hide a missing name behind the right total.
    ASSERT_EQ(
        std::set<std::string>(std::begin(kLibraryTableNames), std::end(kLibraryTableNames)).size(),
        66u);
    for (const std::string& name : kLibraryTableNames) {
        SCOPED_TRACE(name);
        // The pointer holds the found list for this pass of the loop only.
        Level_List_Ptr table(kelvra::find_named_table(name.c_str()));
        ASSERT_TRUE(table) << "table missing from the data file";
        EXPECT_EQ(frequencies_of(table.get()), expected_frequencies(name));
    }
}

TEST_F(ShippedTables, SpeechSpectraSumToTheirNominalLevels) {
    const struct {
        const char* effort;
        double level;
    } efforts[] = {{"Soft", 52.0},      {"Conversation", 60.0}, {"Raised", 65.0},
                   {"Own_Voice", 72.0}, {"Loud", 74.0},         {"Shout", 83.0}};
    // One adult-or-child-neutral table plus six efforts for two ages gives 1 + 6 * 2 = 13 cases.
    std::vector<std::pair<std::string, double>> cases = {{"LTASS_70", 70.0}};
    for (const auto& e : efforts) {
        cases.emplace_back(std::string("LTASS_Adult_") + e.effort, e.level);
        cases.emplace_back(std::string("LTASS_Child_") + e.effort, e.level);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Level_List_Ptr table(kelvra::find_named_table(c.first.c_str()));
        ASSERT_TRUE(table);
        double overall = 0.0;
        ASSERT_EQ(kelvra::level_list_overall(table.get(), &overall), kelvra::STATUS_OK);
        // The overall level may be off by 0.01: for a nominal 60.0, a sum of 59.995 passes and
        // 59.98 fails.
        EXPECT_NEAR(overall, c.second, 0.01);
    }
}

TEST_F(ShippedTables, RealEarSpeechIsRaisedByTheOpenEarGain) {
    // Adult open-ear gain at 0 degrees, from data/tables/Tarvik5_Matrix_SFt0.table.
    const std::pair<unsigned short, double> gain[] = {
        {2000, 12.0}, {3000, 15.379999}, {4000, 14.3}};
    Tarvik::Input_Signal speech(720, 60.0, Tarvik::SPEECH);
    for (const auto& g : gain) {
        SCOPED_TRACE(g.first);
        const double field = speech.soundfield_level(g.first);
        ASSERT_GT(field, 0.0);
        // Subtracting the field level cancels the speech spectrum and leaves the gain alone, so
        // the expected figures do not depend on the overall level of 60.0.
        EXPECT_NEAR(speech.real_ear_level(g.first) - field, g.second, 1e-9);
    }
}

}  // namespace
