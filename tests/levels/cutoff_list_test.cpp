/*
 * Checks the list of channel cut-off frequencies: splitting a range into channels, editing,
 * copying, finding a frequency's channel and averaging levels per channel. The list is a chain of
 * nodes in ascending order, each marking the inclusive top of a channel, and the last one limits
 * what can be added or looked up. Positions for reading and removing count from 0, while the
 * channel lookup answers from 1 and uses 0 for none. Tests compare whole vectors, so order and
 * count are checked together.
 */
#include "levels/cutoff_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kelvra;

namespace {

using Cutoffs = std::vector<std::uint16_t>;

// Reading past the end yields 0 and no error, so the count has to bound the loop.
Cutoffs cutoffs_of(const Cutoff_List* list) {
    Cutoffs out;
    for (std::uint32_t i = 0; i < cutoff_list_count(list); ++i)
        out.push_back(cutoff_list_at(list, i));
    return out;
}

// A list holding exactly `cutoffs` (ascending, ending with the top).
Cutoff_List_Ptr make(const Cutoffs& cutoffs) {
    // A new list already holds 8000. It is taken out first so that the chain starts empty and that
    // node is not lost when the links are overwritten.
    Cutoff_List_Ptr list(cutoff_list_create());
    cutoff_list_remove(list.get(), 8000);
    // Points at the link to fill next: first the head, then the latest node's next. Nodes are
    // chained by hand because cutoff_list_add refuses an empty list.
    Cutoff_Node** tail = &list->first;
    for (std::uint16_t f : cutoffs) {
        *tail = mem_new<Cutoff_Node>();
        (*tail)->frequency = f;
        tail = &(*tail)->next;
    }
    return list;
}

}  // namespace

// With n channels, cut-off k is 200 * 40^(k/n), rounded to a whole number. For two channels the
// first is 200 * sqrt(40) = 1264.9, so 1265, and the last is 8000 for every n.
TEST(CutoffList, SplitsLogarithmicallyBetween200And8000) {
    const std::pair<int, Cutoffs> cases[] = {
        {1, {8000}},
        {2, {1265, 8000}},
        {3, {684, 2339, 8000}},
        {4, {503, 1265, 3181, 8000}},
        {17,
         {248, 309, 383, 476, 592, 735, 913, 1135, 1410, 1752, 2176, 2703, 3358, 4172, 5183, 6439,
          8000}},
    };
    Cutoff_List_Ptr list(cutoff_list_create());
    ASSERT_TRUE(list);
    EXPECT_EQ(cutoffs_of(list.get()), (Cutoffs{8000}));
    // The same list is set again for each case, so the old cut-offs have to be replaced, not added
    // to.
    for (const auto& c : cases) {
        ASSERT_EQ(cutoff_list_set_channels(list.get(), c.first), STATUS_OK) << c.first;
        EXPECT_EQ(cutoffs_of(list.get()), c.second) << c.first;
    }
    // Valid counts run from 1 to 17. A refused count leaves the 17 channels of the last good case
    // in place.
    for (int bad : {0, -1, 18}) {
        EXPECT_EQ(cutoff_list_set_channels(list.get(), bad), STATUS_CHANNELS) << bad;
        EXPECT_EQ(cutoff_list_count(list.get()), 17u);
    }
    EXPECT_EQ(cutoff_list_set_channels(nullptr, 3), STATUS_MISSING);
}

TEST(CutoffList, AddInsertsInOrderWithinTheRangeOnly) {
    Cutoff_List_Ptr list = make({1000, 8000});
    EXPECT_EQ(cutoff_list_add(list.get(), 500), STATUS_OK);
    EXPECT_EQ(cutoff_list_add(list.get(), 4000), STATUS_OK);
    EXPECT_EQ(cutoff_list_add(list.get(), 1000), STATUS_OK);  // present: unchanged
    // The last cut-off is the ceiling: 9000 is above 8000 and is refused, so adding never extends
    // the range.
    EXPECT_EQ(cutoff_list_add(list.get(), 9000), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(cutoffs_of(list.get()), (Cutoffs{500, 1000, 4000, 8000}));

    // Without a top there is no range to be within, so an emptied list accepts nothing.
    Cutoff_List_Ptr empty = make({});
    EXPECT_EQ(cutoff_list_add(empty.get(), 1000), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(cutoff_list_count(empty.get()), 0u);
    EXPECT_EQ(cutoff_list_add(nullptr, 1000), STATUS_MISSING);
}

TEST(CutoffList, RemovesByFrequencyAndByPosition) {
    Cutoff_List_Ptr list = make({500, 1000, 4000, 8000});
    EXPECT_EQ(cutoff_list_remove(list.get(), 700), STATUS_NOT_POSSIBLE);
    // The top is removed like any other entry, which lowers the ceiling to 4000.
    EXPECT_EQ(cutoff_list_remove(list.get(), 8000), STATUS_OK);
    EXPECT_EQ(cutoffs_of(list.get()), (Cutoffs{500, 1000, 4000}));
    // Three entries are left, at positions 0 to 2, so 3 is the first invalid one.
    EXPECT_EQ(cutoff_list_remove_channel(list.get(), 3), STATUS_NOT_POSSIBLE);
    // Position 1 is 1000. Removing it moves the later entries down, and position 0 is then still
    // 500.
    EXPECT_EQ(cutoff_list_remove_channel(list.get(), 1), STATUS_OK);
    EXPECT_EQ(cutoff_list_remove_channel(list.get(), 0), STATUS_OK);
    EXPECT_EQ(cutoffs_of(list.get()), (Cutoffs{4000}));
    EXPECT_EQ(cutoff_list_remove(list.get(), 4000), STATUS_OK);
    EXPECT_EQ(cutoff_list_remove(list.get(), 4000), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(cutoff_list_remove_channel(list.get(), 0), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(cutoff_list_remove(nullptr, 1), STATUS_MISSING);
    EXPECT_EQ(cutoff_list_remove_channel(nullptr, 0), STATUS_MISSING);
}

TEST(CutoffList, ChannelOfIsTheFirstCutoffAtOrAbove) {
    Cutoff_List_Ptr list = make({1265, 8000});
    const struct {
        std::uint16_t f;
        Status status;
        std::uint32_t channel;
    } cases[] = {{100, STATUS_OK, 1},  {1265, STATUS_OK, 1},           {1266, STATUS_OK, 2},
                 {8000, STATUS_OK, 2}, {8001, STATUS_NOT_POSSIBLE, 0}, {0, STATUS_OK, 1}};
    for (const auto& c : cases) {
        // Starts at a value no case expects, so the 0 for 8001 shows that the output is written
        // even when the lookup fails.
        std::uint32_t channel = 99;
        EXPECT_EQ(cutoff_list_channel_of(list.get(), c.f, &channel), c.status) << c.f;
        EXPECT_EQ(channel, c.channel) << c.f;
    }
    std::uint32_t channel = 99;
    EXPECT_EQ(cutoff_list_channel_of(nullptr, 1, &channel), STATUS_MISSING);
    // Two entries occupy positions 0 and 1; position 2 gives 0, as does a null list.
    EXPECT_EQ(cutoff_list_at(list.get(), 2), 0);
    EXPECT_EQ(cutoff_list_at(nullptr, 0), 0);
    EXPECT_EQ(cutoff_list_count(nullptr), 0u);
}

TEST(CutoffList, CopyIsDeep) {
    Cutoff_List_Ptr list = make({500, 1000, 8000});
    Cutoff_List_Ptr copy(cutoff_list_copy(list.get()));
    ASSERT_TRUE(copy);
    cutoff_list_remove(copy.get(), 1000);
    EXPECT_EQ(cutoffs_of(list.get()), (Cutoffs{500, 1000, 8000}));
    EXPECT_EQ(cutoffs_of(copy.get()), (Cutoffs{500, 8000}));
    // An emptied list copies to a valid empty list, and only a null one gives null. The temporary
    // source lives until the end of this statement, long enough to be read.
    Cutoff_List_Ptr empty_copy(cutoff_list_copy(make({}).get()));
    ASSERT_TRUE(empty_copy);
    EXPECT_EQ(cutoff_list_count(empty_copy.get()), 0u);
    EXPECT_EQ(cutoff_list_copy(nullptr), nullptr);
    cutoff_list_free(nullptr);
}

TEST(CutoffList, CopyIntoCallersNodesOnlyWhenTheyFit) {
    Cutoff_List_Ptr list = make({500, 1000, 8000});
    Cutoff_Node nodes[3];
    Cutoff_List copy{};
    // The copy is chained through the caller's array and allocates nothing, so it must not outlive
    // the array and must not be passed to cutoff_list_free.
    ASSERT_TRUE(cutoff_list_copy_into(list.get(), &copy, nodes, 3));
    EXPECT_EQ(copy.first, &nodes[0]);
    EXPECT_EQ(cutoffs_of(&copy), (Cutoffs{500, 1000, 8000}));
    EXPECT_EQ(cutoff_list_at(&copy, 1), 1000);
    // Too few nodes, or no list: an empty copy.
    EXPECT_FALSE(cutoff_list_copy_into(list.get(), &copy, nodes, 2));
    // The earlier copy of three is gone: a failed call leaves no partial or stale chain behind.
    EXPECT_EQ(copy.first, nullptr);
    EXPECT_FALSE(cutoff_list_copy_into(nullptr, &copy, nodes, 3));
    EXPECT_FALSE(cutoff_list_copy_into(list.get(), nullptr, nodes, 3));
    // An empty list needs no nodes, so zero of them is enough and the call succeeds.
    EXPECT_TRUE(cutoff_list_copy_into(make({}).get(), &copy, nodes, 0));
    EXPECT_EQ(cutoff_list_count(&copy), 0u);
}

// Every level is replaced by the plain mean of the levels in its channel, while the frequencies
// stay. With cut-offs 600 and 8000, 250 and 500 Hz give (10 + 20) / 2 = 15, and 1000 and 2000 Hz
// give (40 + 60) / 2 = 50. With no cut-offs the result is an empty list.
TEST(CutoffList, AveragesLevelsPerChannel) {
    using Pairs = std::vector<std::pair<std::uint16_t, double>>;
    const Pairs input = {{250, 10}, {500, 20}, {1000, 40}, {2000, 60}};
    const struct {
        Cutoffs cutoffs;
        Pairs expected;
    } cases[] = {
        {{600, 8000}, {{250, 15}, {500, 15}, {1000, 50}, {2000, 50}}},
        // 2000 Hz lies above the top: it takes the last channel's mean.
        {{600, 1500}, {{250, 15}, {500, 15}, {1000, 40}, {2000, 40}}},
        {{8000}, {{250, 32.5}, {500, 32.5}, {1000, 32.5}, {2000, 32.5}}},
        // A cut-off at a level's frequency takes it; a channel with no level
        // (250-300 Hz) is passed over.
        {{250, 300, 1000}, {{250, 10}, {500, 30}, {1000, 30}, {2000, 30}}},
        {{}, {}},
    };
    Level_List_Ptr levels(level_list_create());
    for (const auto& p : input) level_list_set(levels.get(), p.first, p.second);
    for (const auto& c : cases) {
        Cutoff_List_Ptr cutoffs = make(c.cutoffs);
        Level_List_Ptr averaged(cutoff_list_average_levels(levels.get(), cutoffs.get()));
        ASSERT_TRUE(averaged);
        Pairs got;
        for (const Element* e = level_list_first(averaged.get()); e;
             e = level_list_next(averaged.get(), e)) {
            got.emplace_back(e->frequency, e->level);
        }
        EXPECT_EQ(got, c.expected);
        // The cut-offs are only read, so their number must be the same afterwards.
        EXPECT_EQ(cutoff_list_count(cutoffs.get()), c.cutoffs.size());
    }
    EXPECT_EQ(level_list_count(levels.get()), 4u);  // input unchanged

    Cutoff_List_Ptr cutoffs = make({8000});
    Level_List_Ptr empty(level_list_create());
    // No levels give an empty list, whereas a null argument gives null.
    Level_List_Ptr none(cutoff_list_average_levels(empty.get(), cutoffs.get()));
    ASSERT_TRUE(none);
    EXPECT_EQ(level_list_count(none.get()), 0u);
    EXPECT_EQ(cutoff_list_average_levels(nullptr, cutoffs.get()), nullptr);
    EXPECT_EQ(cutoff_list_average_levels(levels.get(), nullptr), nullptr);
}
