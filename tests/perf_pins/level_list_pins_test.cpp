// Lookups in a level list give what a scan from the start gives, for lists on
// the grid of valid frequencies and for lists of the same size that are not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "levels/level_list.h"

namespace {

using kelvra::Level_List_Ptr;

const std::vector<std::uint16_t> kGrid = {200,  250,  315,  400,  500,  630,  750,
                                          800,  1000, 1250, 1500, 1600, 2000, 2500,
                                          3000, 3150, 4000, 5000, 6000, 6300, 8000};

Level_List_Ptr list_of(const std::vector<std::uint16_t>& frequencies) {
    Level_List_Ptr list(kelvra::level_list_create());
    for (std::uint16_t f : frequencies) kelvra::level_list_set(list.get(), f, f / 7.0 - 30.0);
    return list;
}

// The level at `frequency` by a scan from the first element.
bool scanned(const kelvra::Level_List* list, std::uint16_t frequency, double* level) {
    for (const kelvra::Element* e = kelvra::level_list_first(list); e;
         e = kelvra::level_list_next(list, e)) {
        if (e->frequency == frequency) {
            *level = e->level;
            return true;
        }
    }
    return false;
}

TEST(LevelListPins, LookupsAgreeWithAScanOnAndOffTheGrid) {
    // The grid itself; 21 frequencies with grid ones at other positions; the
    // grid shifted by one place; and short and long lists.
    std::vector<std::uint16_t> shifted(kGrid.begin() + 1, kGrid.end());
    shifted.push_back(9000);
    std::vector<std::uint16_t> mixed = {100,  150,  200,  250,  400,  500,  750,
                                        1000, 1500, 2000, 2200, 2500, 3000, 4000,
                                        4500, 5000, 6000, 7000, 8000, 9000, 10000};
    std::vector<std::uint16_t> longer = kGrid;
    longer.push_back(10000);
    const std::vector<std::vector<std::uint16_t>> cases = {
        kGrid, shifted, mixed, longer, {250, 500, 1000, 2000, 4000}};
    std::vector<std::uint16_t> probes = kGrid;
    for (std::uint16_t f : {0, 1, 100, 150, 201, 2200, 9000, 10000, 65535}) probes.push_back(f);
    for (const auto& frequencies : cases) {
        Level_List_Ptr list = list_of(frequencies);
        ASSERT_EQ(frequencies.size(), kelvra::level_list_count(list.get()));
        for (std::uint16_t f : probes) {
            SCOPED_TRACE(f);
            double expected = 0.0;
            const bool present = scanned(list.get(), f, &expected);
            double level = -1.0;
            EXPECT_EQ(present ? kelvra::STATUS_OK : kelvra::STATUS_ABSENT,
                      kelvra::level_list_get(list.get(), f, &level));
            if (present) {
                EXPECT_EQ(expected, level);
            }
            EXPECT_EQ(present, kelvra::level_list_has(list.get(), f));
            double interpolated = 0.0;
            ASSERT_EQ(kelvra::STATUS_OK,
                      kelvra::level_list_get_interpolated(list.get(), f, &interpolated));
            if (present) {
                EXPECT_EQ(expected, interpolated);
            }
            EXPECT_TRUE(std::isfinite(interpolated));
        }
    }
}

// Decoding a value: ascending elements and shuffled ones with a repeated
// frequency give the list that setting them one by one gives.
TEST(LevelListPins, DecodedValueEqualsSettingEachElement) {
    struct Raw {
        std::uint16_t frequency;
        std::uint8_t reserved[6];
        double level;
    };
    std::vector<std::vector<Raw>> values;
    std::vector<Raw> ascending;
    for (std::size_t i = 0; i < 50; ++i) {
        ascending.push_back(
            {static_cast<std::uint16_t>(100 + 37 * i), {1, 2, 3, 4, 5, 6}, i * 1.5});
    }
    values.push_back(ascending);
    values.push_back({{1000, {9}, 5.0}, {250, {9}, 3.0}, {1000, {9}, 7.0}});
    values.push_back({{500, {}, 1.0}, {500, {}, 2.0}});
    values.push_back({});
    for (const auto& value : values) {
        const Raw none{};
        const void* bytes = value.empty() ? static_cast<const void*>(&none) : value.data();
        Level_List_Ptr decoded(kelvra::level_list_from_elements(bytes, value.size() * sizeof(Raw)));
        Level_List_Ptr expected(kelvra::level_list_create());
        for (const Raw& r : value) kelvra::level_list_set(expected.get(), r.frequency, r.level);
        ASSERT_TRUE(decoded && expected);
        ASSERT_EQ(expected->count, decoded->count);
        EXPECT_EQ(expected->capacity, decoded->capacity);
        EXPECT_EQ(expected->overall, decoded->overall);
        for (std::uint32_t i = 0; i < expected->count; ++i) {
            EXPECT_EQ(expected->elements[i].frequency, decoded->elements[i].frequency);
            EXPECT_EQ(expected->elements[i].level, decoded->elements[i].level);
            for (std::uint8_t b : decoded->elements[i].reserved) EXPECT_EQ(0, b);
        }
    }
}

}  // namespace
