/*
 * Checks one interpolated lookup: 1000 is midway between 500 and 2000 on a log scale, so the level
 * is 30.
 */
#include <gtest/gtest.h>

#include "levels/level_list.h"

using namespace kelvra;

TEST(LevelList, InterpolatesHalfwayInLogFrequency) {
    Level_List_Ptr list(level_list_create());
    ASSERT_TRUE(list);
    level_list_set(list.get(), 2000, 40);
    level_list_set(list.get(), 500, 20);
    double level = 0;
    ASSERT_EQ(level_list_get_interpolated(list.get(), 1000, &level), STATUS_OK);
    EXPECT_DOUBLE_EQ(level, 30.0);
}
