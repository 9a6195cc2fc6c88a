/*
 * Pins the exact contents and ascending order of the four public frequency tables and checks how
 * they relate to each other.
 */
#include <gtest/gtest.h>
#include <tarvik/levels.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace Tarvik;

namespace {
using Table = std::vector<unsigned short>;
// Copies a bare array and its separate count into a vector, so a wrong count fails the comparison
// as well.
Table table(const unsigned short* values, int count) { return Table(values, values + count); }
}  // namespace

TEST(FrequencyTables, HoldTheGridsAndAllValidIsTheUnion) {
    const Table all = table(ALL_VALID_FREQUENCIES, NUMBER_OF_ALL_VALID_FREQUENCIES);
    const Table third = table(ONE_THIRD_OCTAVE_FREQUENCIES, NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES);
    const Table audio = table(AUDIOMETRIC_FREQUENCIES, NUMBER_OF_AUDIOMETRIC_FREQUENCIES);
    const Table pta = table(PURETONE_AVERAGE_FREQUENCIES, NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES);
    EXPECT_EQ(all, (Table{200,  250,  315,  400,  500,  630,  750,  800,  1000, 1250, 1500,
                          1600, 2000, 2500, 3000, 3150, 4000, 5000, 6000, 6300, 8000}));
    EXPECT_EQ(third, (Table{200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150,
                            4000, 5000, 6300, 8000}));
    EXPECT_EQ(audio, (Table{250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000}));
    EXPECT_EQ(pta, (Table{500, 1000, 2000, 4000}));

    // The set sorts and drops duplicates: 17 and 9 frequencies with 5 in common leave the 21
    // expected.
    std::set<unsigned short> both(third.begin(), third.end());
    both.insert(audio.begin(), audio.end());
    EXPECT_EQ(Table(both.begin(), both.end()), all);
    // std::includes needs both ranges sorted, which the comparisons above establish.
    EXPECT_TRUE(std::includes(audio.begin(), audio.end(), pta.begin(), pta.end()));
}
