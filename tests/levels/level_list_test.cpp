/*
 * Checks the list of levels kept sorted by frequency, and the record that joins such a list to a
 * unit tag. The list part covers lookup, log-frequency interpolation, the overall level,
 * resampling onto the two standard grids, smoothing and combining. Several of these work in place,
 * so tests that need the original levels keep a second list. The record part is mostly about
 * ownership: which calls copy a list, which adopt it, and what is left when an allocation fails.
 */
#include "levels/level_list.h"

#include <gtest/gtest.h>
#include <tarvik/levels.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "support/alloc_failure.h"
#include "support/level_pairs.h"

using namespace kelvra;

namespace {

using kelvra_test::make_list;
using kelvra_test::Pairs;
using kelvra_test::pairs_of;

// Looks up a level that must be present. A failed lookup is reported with its frequency and
// returns -1, so the test can go on.
double get(const Level_List* list, std::uint16_t f) {
    double level = -1.0;
    EXPECT_EQ(level_list_get(list, f, &level), STATUS_OK) << f;
    return level;
}

}  // namespace

// -999.99 has no exact single-precision form, and the nearest float widens to -999.98999.... A
// level must therefore be compared with the constant; the literal -999.99 would never match.
TEST(LevelList, NoLevelIsTheWidenedSinglePrecisionValue) {
    EXPECT_EQ(ENGINE_NO_LEVEL, -999.989990234375);
    EXPECT_NE(ENGINE_NO_LEVEL, -999.99);
}

TEST(LevelList, NewListIsEmptyWithZeroedCapacity21) {
    Level_List_Ptr list(level_list_create());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count, 0u);
    // Room for one level at each of the 21 standard frequencies, so a full grid fits without
    // growing.
    EXPECT_EQ(list->capacity, 21u);
    EXPECT_EQ(list->overall, ENGINE_NO_LEVEL);
    const Element zero{};
    for (std::uint32_t i = 0; i < list->capacity; ++i) {
        // Compares raw bytes, so the reserved part of each element has to be zero as well as its
        // frequency and level.
        EXPECT_EQ(std::memcmp(&list->elements[i], &zero, sizeof zero), 0);
    }
}

TEST(LevelList, SortedInsertReplacesAndKeepsOrder) {
    // Given out of order on purpose; the list has to sort them.
    Level_List_Ptr list = make_list({{1000, 50}, {250, 10}});
    ASSERT_EQ(level_list_set(list.get(), 500, 20), STATUS_OK);
    EXPECT_EQ(pairs_of(list.get()), (Pairs{{250, 10}, {500, 20}, {1000, 50}}));
    // Setting a frequency that is already there overwrites its level, so the count stays at three.
    ASSERT_EQ(level_list_set(list.get(), 1000, 55), STATUS_OK);
    EXPECT_EQ(pairs_of(list.get()), (Pairs{{250, 10}, {500, 20}, {1000, 55}}));
    // Frequency 0 and the top of the range are ordinary frequencies.
    level_list_set(list.get(), 65535, 1);
    // Inserting 0 moves every element up by one. 0 must not be taken as the mark of an unused
    // slot, even though fresh slots are zeroed.
    level_list_set(list.get(), 0, 2);
    EXPECT_EQ(level_list_first(list.get())->frequency, 0);
    EXPECT_EQ(list->elements[list->count - 1].frequency, 65535);
}

TEST(LevelList, GrowsFrom21To42OnThe22ndInsertInAnyOrder) {
    // Descending insertion exercises the shift with a full array.
    for (bool descending : {false, true}) {
        Level_List_Ptr list(level_list_create());
        for (int i = 0; i < 22; ++i) {
            // Counting down from 21 to 0 puts each new element in front of all the others.
            const int k = descending ? 21 - i : i;
            ASSERT_EQ(level_list_set(list.get(), static_cast<std::uint16_t>(100 + 10 * k), k),
                      STATUS_OK);
            // The first 21 inserts (i from 0 to 20) fit; the next one finds the array full and
            // doubles it to 42.
            EXPECT_EQ(list->capacity, i < 21 ? 21u : 42u);
        }
        ASSERT_EQ(list->count, 22u);
        for (std::uint32_t i = 0; i < 22; ++i) {
            EXPECT_EQ(list->elements[i].frequency, 100 + 10 * i);
            EXPECT_EQ(list->elements[i].level, static_cast<double>(i));
        }
    }
}

TEST(LevelList, ExactLookup) {
    Level_List_Ptr list = make_list({{500, 20}, {1000, 40}});
    double level = 7.0;
    // A lookup between two stored frequencies does not interpolate: 750 is reported as absent.
    EXPECT_EQ(level_list_get(list.get(), 750, &level), STATUS_ABSENT);
    EXPECT_EQ(level, 7.0);  // untouched
    EXPECT_EQ(get(list.get(), 1000), 40.0);
    EXPECT_TRUE(level_list_has(list.get(), 500));
    EXPECT_FALSE(level_list_has(list.get(), 501));

    Level_List_Ptr empty(level_list_create());
    // An empty list gives the same answer as a missing frequency; only a null list has a status of
    // its own.
    EXPECT_EQ(level_list_get(empty.get(), 1000, &level), STATUS_ABSENT);
}

// 1000 is one octave into the two octaves from 500 to 2000, so it gets 20 + 20 * 1/2 = 30. Outside
// the stored range the nearest end is held. That also covers frequency 0, which has no logarithm.
TEST(LevelList, InterpolatesInLogFrequencyAndHoldsEndsFlat) {
    Level_List_Ptr list = make_list({{500, 20}, {2000, 40}});
    const struct {
        std::uint16_t f;
        double expected;
    } cases[] = {{1000, 30}, {500, 20}, {2000, 40}, {250, 20}, {8000, 40}, {0, 20}};
    for (const auto& c : cases) {
        double level = 0;
        ASSERT_EQ(level_list_get_interpolated(list.get(), c.f, &level), STATUS_OK) << c.f;
        EXPECT_NEAR(level, c.expected, 1e-12) << c.f;
    }
    double level = 0;
    Level_List_Ptr single = make_list({{1000, 40}});
    // Two points are needed, so even the one stored frequency is refused here, although an exact
    // lookup would find it.
    EXPECT_EQ(level_list_get_interpolated(single.get(), 1000, &level), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(level_list_get_interpolated(nullptr, 1000, &level), STATUS_NOT_POSSIBLE);
}

TEST(LevelList, OverallLeavesOut750And1500And3000Only) {
    // Levels add as powers: 60 dB is 10^6, two of them make 2 * 10^6, and 10 * log10 of that is
    // about 63.01 dB.
    const double two_at_60 = 10.0 * std::log10(2e6);
    const struct {
        Pairs pairs;
        double expected;
    } cases[] = {
        {{{1000, 60}, {2000, 60}}, two_at_60},
        {{{750, 90}, {1000, 60}, {1500, 90}, {2000, 60}, {3000, 90}}, two_at_60},
        {{{1000, 60}, {2000, 60}, {6000, 90}}, 10.0 * std::log10(2e6 + 1e9)},
    };
    // In the second case the 90 dB entries would swamp the sum if they were counted. In the third,
    // 6000 Hz does count and adds 10^9.
    for (const auto& c : cases) {
        Level_List_Ptr list = make_list(c.pairs);
        double level = 0;
        ASSERT_EQ(level_list_overall(list.get(), &level), STATUS_OK);
        EXPECT_NEAR(level, c.expected, 1e-9);
    }
    EXPECT_NEAR(two_at_60, 63.0103, 1e-4);

    Level_List_Ptr only_1500 = make_list({{1500, 70}});
    double level = 0;
    // With only left-out frequencies the power sum is 0 and its logarithm minus infinity. The
    // status is still STATUS_OK, so a caller has to check the value too.
    ASSERT_EQ(level_list_overall(only_1500.get(), &level), STATUS_OK);
    EXPECT_TRUE(std::isinf(level) && level < 0);
}

TEST(LevelList, StoredOverallLevelLifecycle) {
    Level_List_Ptr list = make_list({{1000, 60}});
    double level = 0;
    level_list_clear(list.get());
    // A cleared list has neither elements nor a stored overall level, so there is nothing to
    // answer with.
    EXPECT_EQ(level_list_overall(list.get(), &level), STATUS_NOT_POSSIBLE);

    level_list_set(list.get(), 1000, 60);
    // Storing an overall level drops the elements, and the stored value is then returned with no
    // summing.
    ASSERT_EQ(level_list_set_overall_only(list.get(), 65), STATUS_OK);
    EXPECT_EQ(level_list_count(list.get()), 0u);
    ASSERT_EQ(level_list_overall(list.get(), &level), STATUS_OK);
    EXPECT_EQ(level, 65.0);

    // A new level makes the stored overall level out of date, so setting one resets it to the
    // no-level value.
    level_list_set(list.get(), 2000, 10);
    EXPECT_EQ(list->overall, ENGINE_NO_LEVEL);
    level_list_set_overall_only(list.get(), 65);
    level_list_erase(list.get(), 2000);  // erase keeps the stored value
    EXPECT_EQ(list->overall, 65.0);
}

TEST(LevelList, EraseMovesTheTailDown) {
    Level_List_Ptr list = make_list({{250, 1}, {500, 2}, {1000, 3}});
    // Removing a frequency that is not there reports it and leaves the list as it was.
    EXPECT_EQ(level_list_erase(list.get(), 750), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(pairs_of(list.get()), (Pairs{{250, 1}, {500, 2}, {1000, 3}}));
    EXPECT_EQ(level_list_erase(list.get(), 500), STATUS_OK);
    EXPECT_EQ(pairs_of(list.get()), (Pairs{{250, 1}, {1000, 3}}));
    Level_List_Ptr empty(level_list_create());
    EXPECT_EQ(level_list_erase(empty.get(), 500), STATUS_NOT_POSSIBLE);
}

TEST(LevelList, WalksBothWays) {
    Level_List_Ptr list = make_list({{250, 1}, {500, 2}, {1000, 3}});
    // Two steps from the first element reach the third. The walk works on pointers into the list's
    // own array, so an insert that makes the array grow would invalidate them.
    const Element* last = level_list_next(list.get(), level_list_next(list.get(), list->elements));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->frequency, 1000);
    // Stepping beyond either end gives null, which is what ends a loop.
    EXPECT_EQ(level_list_next(list.get(), last), nullptr);
    EXPECT_EQ(level_list_previous(list.get(), last)->frequency, 500);
    EXPECT_EQ(level_list_previous(list.get(), level_list_first(list.get())), nullptr);
    Level_List_Ptr empty(level_list_create());
    EXPECT_EQ(level_list_first(empty.get()), nullptr);
}

TEST(LevelList, FromElementsStoresWholeRecordsInArrayOrder) {
    Element records[3] = {};
    records[0].frequency = 1000;
    records[0].level = 50;
    records[1].frequency = 250;
    records[1].level = 10;
    records[2].frequency = 1000;
    records[2].level = 60;
    std::memset(records[0].reserved, 0xAB, sizeof records[0].reserved);  // ignored on reading

    // The size is given in bytes, not in records. Records are stored one after another, so the
    // third, also at 1000, replaces the 50 of the first with 60.
    Level_List_Ptr all(level_list_from_elements(records, sizeof records));
    EXPECT_EQ(pairs_of(all.get()), (Pairs{{250, 10}, {1000, 60}}));
    EXPECT_EQ(all->overall, ENGINE_NO_LEVEL);
    const Element zero{};
    // The filler bytes of the input must not be carried over; stored elements keep zeroed reserved
    // bytes.
    EXPECT_EQ(std::memcmp(all->elements[1].reserved, zero.reserved, sizeof zero.reserved), 0);

    // A record takes 16 bytes, so 40 bytes hold two whole ones and 8 left over. The third is not
    // read and 1000 Hz keeps the 50.
    Level_List_Ptr two(level_list_from_elements(records, 40));  // remainder ignored
    EXPECT_EQ(pairs_of(two.get()), (Pairs{{250, 10}, {1000, 50}}));
    EXPECT_EQ(level_list_from_elements(nullptr, 16), nullptr);
}

TEST(LevelList, CopyIsDeep) {
    Level_List_Ptr list = make_list({{250, 1}, {500, 2}});
    Level_List_Ptr copy(level_list_copy(list.get()));
    ASSERT_TRUE(copy);
    // The spare room is copied as well, so the copy grows at the same insert as the original
    // would.
    EXPECT_EQ(copy->capacity, list->capacity);
    level_list_set(copy.get(), 250, 9);
    EXPECT_EQ(get(list.get(), 250), 1.0);
    Level_List no_storage{};
    no_storage.overall = ENGINE_NO_LEVEL;
    // A list without element storage cannot be copied and gives null, unlike an ordinary empty
    // list, which has storage.
    EXPECT_EQ(level_list_copy(&no_storage), nullptr);
}

// The limit lowers only what lies above it: 120 stays and 150 becomes 140. NaN stays as well,
// since a comparison with it is false.
TEST(LevelList, OffsetLimitAndMax) {
    Level_List_Ptr list = make_list({{500, 120}, {1000, 150}, {2000, NAN}});
    level_list_limit(list.get(), 140);
    EXPECT_EQ(get(list.get(), 500), 120.0);
    EXPECT_EQ(get(list.get(), 1000), 140.0);
    EXPECT_TRUE(std::isnan(get(list.get(), 2000)));
    level_list_add_offset(list.get(), -10);
    EXPECT_EQ(get(list.get(), 1000), 130.0);
    // The NaN is taken out before the maximum is asked for, because it has no order relative to
    // the other levels.
    level_list_erase(list.get(), 2000);
    double level = 0;
    ASSERT_EQ(level_list_max(list.get(), &level), STATUS_OK);
    EXPECT_EQ(level, 130.0);
    Level_List_Ptr empty(level_list_create());
    EXPECT_EQ(level_list_max(empty.get(), &level), STATUS_NOT_POSSIBLE);
}

TEST(LevelList, ResamplesOntoTheFrequencyTables) {
    Level_List_Ptr list = make_list({{500, 20}, {2000, 40}});
    // The two points are replaced by all 21 standard frequencies, in the same list object.
    ASSERT_EQ(level_list_resample_all(list.get()), STATUS_OK);
    ASSERT_EQ(level_list_count(list.get()), 21u);
    for (int i = 0; i < 21; ++i) {
        const std::uint16_t f = Tarvik::ALL_VALID_FREQUENCIES[i];
        // Works out the interpolation independently: flat outside 500 to 2000, and in between 20
        // dB spread over the log of the ratio 4. At 1000 Hz that is 20 + 20 * 0.5 = 30.
        const double expected = f <= 500    ? 20.0
                                : f >= 2000 ? 40.0
                                            : 20.0 + 20.0 * std::log10(f / 500.0) / std::log10(4.0);
        EXPECT_NEAR(get(list.get(), f), expected, 1e-12) << f;
    }

    // A list already on the grid keeps its levels bit for bit.
    const Pairs once = pairs_of(list.get());
    ASSERT_EQ(level_list_resample_all(list.get()), STATUS_OK);
    EXPECT_EQ(pairs_of(list.get()), once);

    Level_List_Ptr audiometric = make_list({{200, 0}, {8000, 10}});
    ASSERT_EQ(level_list_resample_audiometric(audiometric.get()), STATUS_OK);
    // The audiometric grid has nine frequencies from 250 to 6000, so both given end points drop
    // out and only interpolated levels remain.
    ASSERT_EQ(level_list_count(audiometric.get()), 9u);
    EXPECT_EQ(audiometric->elements[0].frequency, 250);
    EXPECT_EQ(audiometric->elements[8].frequency, 6000);
    const Pairs audiometric_once = pairs_of(audiometric.get());
    ASSERT_EQ(level_list_resample_audiometric(audiometric.get()), STATUS_OK);
    EXPECT_EQ(pairs_of(audiometric.get()), audiometric_once);
    // Onto the other grid it is interpolated: 21 frequencies, 200 Hz taking
    // the lowest level and 8000 Hz the highest.
    ASSERT_EQ(level_list_resample_all(audiometric.get()), STATUS_OK);
    ASSERT_EQ(level_list_count(audiometric.get()), 21u);
    EXPECT_EQ(get(audiometric.get(), 200), audiometric_once.front().second);
    EXPECT_EQ(get(audiometric.get(), 8000), audiometric_once.back().second);

    Level_List_Ptr single = make_list({{1000, 40}});
    // One point cannot be interpolated. The call reports it before touching the list, so the level
    // survives.
    EXPECT_EQ(level_list_resample_all(single.get()), STATUS_MISSING);
    EXPECT_EQ(pairs_of(single.get()), (Pairs{{1000, 40}}));
    EXPECT_EQ(level_list_resample_audiometric(nullptr), STATUS_MISSING);
}

TEST(LevelList, ResamplingGivesTheInterpolationAtEveryGridPoint) {
    // Off-grid points, points below and above the grid, grid points among
    // them: each re-gridded level is the interpolation of the original there,
    // bit for bit.
    const Pairs cases[] = {
        {{300, 10}, {1234, 20}},
        {{100, 5}, {630, 12}, {700, 13}, {3000, 30}, {9000, -4}},
        {{200, 1}, {250, 2}, {7000, 3}},
        {{1000, 40}, {1100, 45}, {1200, 35}, {1300, 50}, {1400, 30}},
    };
    for (const Pairs& points : cases) {
        // Resampling overwrites its list, so an identical second one is kept to interpolate from.
        Level_List_Ptr original = make_list(points);
        Level_List_Ptr list = make_list(points);
        ASSERT_EQ(level_list_resample_all(list.get()), STATUS_OK);
        ASSERT_EQ(level_list_count(list.get()), 21u);
        for (int i = 0; i < 21; ++i) {
            const std::uint16_t f = Tarvik::ALL_VALID_FREQUENCIES[i];
            double expected = 0;
            ASSERT_EQ(level_list_get_interpolated(original.get(), f, &expected), STATUS_OK);
            const double level = get(list.get(), f);
            // Compares bytes, not values, so even a difference in the last bit or in the sign of a
            // zero is caught.
            EXPECT_EQ(std::memcmp(&level, &expected, sizeof level), 0) << f;
        }
    }
}

TEST(LevelList, SmoothsThreePointsAtAudiometricFrequencies) {
    Level_List_Ptr list(level_list_create());
    for (int i = 0; i < 21; ++i) {
        // A curve of 3 * i * i makes smoothing visible: the mean of three neighbours is always 2
        // above the middle one. At 500 Hz (i = 4) that is (27 + 48 + 75) / 3 = 50 where the level
        // was 48.
        level_list_set(list.get(), Tarvik::ALL_VALID_FREQUENCIES[i], 3.0 * i * i);
    }
    // Smoothing works in place, so the expected means have to come from a copy taken beforehand.
    Level_List_Ptr source(level_list_copy(list.get()));
    ASSERT_EQ(level_list_smooth_audiometric(list.get()), STATUS_OK);
    ASSERT_EQ(level_list_count(list.get()), 9u);
    auto at = [&](std::uint16_t f) { return get(source.get(), f); };
    // The lowest audiometric frequency keeps its level, although the list also has 200 Hz below
    // it.
    EXPECT_EQ(get(list.get(), 250), at(250));
    // The neighbours are the adjacent entries of the full list, 400 and 630 Hz, and not the
    // adjacent audiometric frequencies.
    EXPECT_DOUBLE_EQ(get(list.get(), 500), (at(400) + at(500) + at(630)) / 3);
    EXPECT_DOUBLE_EQ(get(list.get(), 6000), (at(5000) + at(6000) + at(6300)) / 3);

    Level_List_Ptr pair = make_list({{500, 10}, {1000, 20}});
    // At an end of the list only the existing neighbour counts, so both become (10 + 20) / 2 = 15.
    // The second mean uses the original 10, not the already smoothed 15.
    ASSERT_EQ(level_list_smooth_audiometric(pair.get()), STATUS_OK);
    EXPECT_EQ(pairs_of(pair.get()), (Pairs{{500, 15}, {1000, 15}}));

    Level_List_Ptr off_grid = make_list({{300, 10}, {1234, 20}});
    // Nothing is interpolated: entries that are not audiometric frequencies are dropped, here all
    // of them, and the call still succeeds.
    ASSERT_EQ(level_list_smooth_audiometric(off_grid.get()), STATUS_OK);
    EXPECT_EQ(level_list_count(off_grid.get()), 0u);
    EXPECT_EQ(level_list_smooth_audiometric(nullptr), STATUS_MISSING);
}

TEST(LevelList, CombinesFrequenciesPresentInBoth) {
    Level_List_Ptr a = make_list({{250, 30}, {500, 40}});
    Level_List_Ptr b = make_list({{500, 10}, {1000, 5}});
    Level_List_Ptr out = make_list({{8000, 1}});  // not cleared first
    // The function is applied as first list minus second, at shared frequencies only: 500 Hz gives
    // 40 - 10 = 30, while 250 and 1000 Hz have no partner.
    ASSERT_EQ(level_list_combine(level_difference, a.get(), b.get(), out.get()), STATUS_OK);
    EXPECT_EQ(pairs_of(out.get()), (Pairs{{500, 30}, {8000, 1}}));
    // Interleaved lists, either one longer: every common frequency, in order.
    Level_List_Ptr c = make_list({{200, 1}, {400, 2}, {500, 3}, {1000, 4}, {6300, 5}, {8000, 6}});
    Level_List_Ptr d = make_list({{250, 9}, {500, 1}, {800, 9}, {6300, 2}, {8000, 3}});
    Level_List_Ptr both(level_list_create());
    ASSERT_EQ(level_list_combine(level_difference, c.get(), d.get(), both.get()), STATUS_OK);
    EXPECT_EQ(pairs_of(both.get()), (Pairs{{500, 2}, {6300, 3}, {8000, 3}}));
    // Combining adds to whatever the output holds, so it is cleared to keep the first results out
    // of the second check.
    level_list_clear(both.get());
    // Swapping the inputs must flip the signs and find the same frequencies, whichever list runs
    // out first.
    ASSERT_EQ(level_list_combine(level_difference, d.get(), c.get(), both.get()), STATUS_OK);
    EXPECT_EQ(pairs_of(both.get()), (Pairs{{500, -2}, {6300, -3}, {8000, -3}}));
    EXPECT_EQ(level_list_combine(level_difference, nullptr, b.get(), out.get()),
              STATUS_NOT_POSSIBLE);
    EXPECT_EQ(level_list_combine(level_difference, a.get(), nullptr, out.get()),
              STATUS_NOT_POSSIBLE);
    EXPECT_EQ(level_list_combine(level_difference, a.get(), b.get(), nullptr), STATUS_NOT_POSSIBLE);
}

// The answer to a null list is not uniform: clearing succeeds, storing an overall level gives
// STATUS_NOT_POSSIBLE, and the other status calls here give STATUS_MISSING. Callers that test for
// one particular status depend on this.
TEST(LevelList, NullListsAreAnsweredWithoutDereferencing) {
    double level = 0;
    EXPECT_EQ(level_list_set(nullptr, 1, 1), STATUS_MISSING);
    EXPECT_EQ(level_list_erase(nullptr, 1), STATUS_MISSING);
    EXPECT_EQ(level_list_get(nullptr, 1, &level), STATUS_MISSING);
    EXPECT_EQ(level_list_clear(nullptr), STATUS_OK);
    EXPECT_EQ(level_list_set_overall_only(nullptr, 1), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(level_list_add_offset(nullptr, 1), STATUS_MISSING);
    EXPECT_EQ(level_list_limit(nullptr, 1), STATUS_MISSING);
    EXPECT_EQ(level_list_max(nullptr, &level), STATUS_MISSING);
    EXPECT_EQ(level_list_overall(nullptr, &level), STATUS_MISSING);
    EXPECT_EQ(level_list_count(nullptr), 0u);
    EXPECT_EQ(level_list_first(nullptr), nullptr);
    EXPECT_EQ(level_list_copy(nullptr), nullptr);
    level_list_free(nullptr);
}

TEST(UnitLevelList, CopiesNeverAdoptAndKeepTheTag) {
    Level_List_Ptr list = make_list({{1000, 40}});
    Unit_Level_List_Ptr record(unit_level_list_make(unit_tag_HL(), list.get()));
    ASSERT_TRUE(record);
    // The record holds its own copy, so the caller's list stays with its owner and is freed
    // separately.
    EXPECT_NE(record->list, list.get());
    EXPECT_EQ(unit_level_list_unit(record.get()), unit_tag_HL());

    Unit_Level_List_Ptr copy(unit_level_list_copy(record.get()));
    // Changing both the levels and the unit of the copy must leave the first record with one level
    // and its old tag.
    ASSERT_EQ(unit_level_list_set(copy.get(), 500, 30), STATUS_OK);
    ASSERT_EQ(unit_level_list_set_unit(copy.get(), unit_tag_SF()), STATUS_OK);
    EXPECT_EQ(unit_level_list_count(copy.get()), 2u);
    EXPECT_EQ(unit_level_list_count(record.get()), 1u);
    EXPECT_EQ(unit_level_list_unit(record.get()), unit_tag_HL());
    double level = 0;
    EXPECT_EQ(unit_level_list_get(copy.get(), 1000, &level), STATUS_OK);
    EXPECT_EQ(level, 40.0);

    Unit_Level_List_Ptr fresh(unit_level_list_create(unit_tag_NONE()));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->list->capacity, 21u);
    // A record cannot be made from a null list; unit_level_list_create is the way to get an empty
    // one.
    EXPECT_EQ(unit_level_list_make(unit_tag_HL(), nullptr), nullptr);
    EXPECT_EQ(unit_level_list_copy(nullptr), nullptr);
    EXPECT_EQ(unit_level_list_unit(nullptr), nullptr);
    EXPECT_EQ(unit_level_list_set_unit(nullptr, unit_tag_HL()), STATUS_MISSING);
    EXPECT_EQ(unit_level_list_get(nullptr, 1, &level), STATUS_MISSING);
    EXPECT_EQ(unit_level_list_set(nullptr, 1, 1), STATUS_MISSING);
    EXPECT_EQ(unit_level_list_count(nullptr), 0u);
}

// Taking a list adopts it as it is, elements and storage; when the record
// cannot be made the list is freed all the same (the leak check sees it).
TEST(UnitLevelList, TakeAdoptsTheListOrFreesIt) {
    // Ownership is released because the record takes over this very list; an owner kept here would
    // free it a second time.
    Level_List* list = make_list({{500, 30}, {1000, 40}}).release();
    Unit_Level_List_Ptr record(unit_level_list_take(unit_tag_SF(), list));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->list, list);
    EXPECT_EQ(unit_level_list_unit(record.get()), unit_tag_SF());
    double level = 0;
    EXPECT_EQ(unit_level_list_get(record.get(), 1000, &level), STATUS_OK);
    EXPECT_EQ(level, 40.0);

    EXPECT_EQ(unit_level_list_take(unit_tag_SF(), nullptr), nullptr);
    Level_List* doomed = make_list({{250, 1}}).release();
    // The guard is set only after the list has been built, so the allocation that fails is the one
    // for the record. The list is not freed here, since the call must do that even when it fails.
    kelvra_test::FailAfter fail(0);
    EXPECT_EQ(unit_level_list_take(unit_tag_HL(), doomed), nullptr);
}

// A record's list, whether held inside it (made) or taken, is handed over
// with its levels, or replaced; a held list that outgrew its inline elements
// goes with its storage (the leak check sees it). When the copy out of the
// record cannot be made, the record keeps its list.
TEST(UnitLevelList, HandOverAndReplaceWhereverTheListIsHeld) {
    std::vector<std::pair<std::uint16_t, double>> many;
    // Thirty levels are more than the usual 21, which forces separate storage. Each level is half
    // its frequency, so 129 gives 64.5.
    for (std::uint16_t f = 100; f < 130; ++f) many.push_back({f, f / 2.0});
    Level_List_Ptr source = make_list({{500, 30}, {1000, 40}});
    Level_List_Ptr long_source = make_list(many);
    // Goes through the three ways a list can be held: copied into the record, adopted from
    // outside, and copied but too long for the inline elements.
    for (int held = 0; held < 3; ++held) {
        Unit_Level_List_Ptr record(
            held == 0   ? unit_level_list_make(unit_tag_HL(), source.get())
            : held == 1 ? unit_level_list_take(unit_tag_HL(), level_list_copy(source.get()))
                        : unit_level_list_make(unit_tag_HL(), long_source.get()));
        ASSERT_TRUE(record);
        Level_List_Ptr out(unit_level_list_hand_over(record.get()));
        ASSERT_TRUE(out) << held;
        // After the hand-over the record is still valid and keeps its unit, but it has no list
        // until one is put in.
        EXPECT_EQ(record->list, nullptr);
        EXPECT_EQ(level_list_count(out.get()), held == 2 ? 30u : 2u);
        double level = 0;
        EXPECT_EQ(level_list_get(out.get(), held == 2 ? 129 : 1000, &level), STATUS_OK);
        EXPECT_EQ(level, held == 2 ? 64.5 : 40.0);

        // The record adopts the new list, so ownership is released here. This also shows that a
        // record without a list can be filled again.
        unit_level_list_replace(record.get(), make_list({{250, 7}}).release());
        EXPECT_EQ(unit_level_list_count(record.get()), 1u);
        EXPECT_EQ(unit_level_list_get(record.get(), 250, &level), STATUS_OK);
        EXPECT_EQ(level, 7.0);
        EXPECT_EQ(unit_level_list_unit(record.get()), unit_tag_HL());
    }

    // The source can be used again because making a record only copies it, including in the loop
    // above.
    Unit_Level_List_Ptr made(unit_level_list_make(unit_tag_SF(), source.get()));
    ASSERT_TRUE(made);
    {
        // A list held inside the record has to be copied out, which needs memory. The block ends
        // the guard before the levels are counted.
        kelvra_test::FailAfter fail(0);
        EXPECT_EQ(unit_level_list_hand_over(made.get()), nullptr);
    }
    EXPECT_EQ(unit_level_list_count(made.get()), 2u);
    // With no record to put it in, the list must still be freed by the call, as its ownership has
    // been given up.
    unit_level_list_replace(nullptr, make_list({{250, 7}}).release());  // freed
    EXPECT_EQ(unit_level_list_hand_over(nullptr), nullptr);
}

// Tags are compared by address, so each one must be a single object, distinct from the others and
// the same on every call.
TEST(UnitTags, AreDistinctIdentities) {
    const Tag tags[] = {unit_tag_reSPL(), unit_tag_HL(), unit_tag_nHL(),
                        unit_tag_eHL(),   unit_tag_SF(), unit_tag_NONE()};
    for (std::size_t i = 0; i < 6; ++i) {
        for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(tags[i] == tags[j], i == j);
    }
    EXPECT_EQ(unit_tag_HL(), unit_tag_HL());
    // Equal text does not make two tags equal, so code must compare the pointers and use the name
    // for display only.
    static const Tag_Def other_hl{"HL"};  // same text, another set
    EXPECT_NE(unit_tag_HL(), &other_hl);
    EXPECT_STREQ(tag_name(unit_tag_reSPL()), "reSPL");
}
