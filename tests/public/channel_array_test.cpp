/*
 * Checks how a Channel_Array keeps its ascending cutoff frequencies and finds the channel of a
 * frequency. Channels count from 1, and a cutoff belongs to the channel it closes. Bad counts and
 * edits that do not apply are ignored, while lookups outside the array throw; the helpers turn
 * these two outcomes into a list and a bool. The tests also cover an array whose channels have all
 * been removed and the independence of copies.
 */
#include <gtest/gtest.h>
#include <tarvik/channel_array.h>
#include <tarvik/exceptions.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "levels/cutoff_list.h"

using Tarvik::Channel_Array;

namespace {

using Cutoffs = std::vector<unsigned short>;

// Indexes from 1 to size() inclusive, because operator[] takes channel numbers and throws for 0.
Cutoffs cutoffs_of(const Channel_Array& a) {
    Cutoffs out;
    for (int i = 1; i <= a.size(); ++i) out.push_back(a[i]);
    return out;
}

// True when `fn` throws Exception::io with the channel bound-limit message.
template <class Fn>
bool throws_bound_limits(Fn&& fn) {
    // Message and code must both match. Returning without an exception gives false, and an
    // exception of another type passes through to the test.
    try {
        fn();
    } catch (const Tarvik::Exception::io& e) {
        return std::string(e.what()) == "Channel_Array Bound limits" &&
               e.code() == Tarvik::Exception::io::CHANNEL_ARRAY_BOUND_LIMITS;
    }
    return false;
}

}  // namespace

TEST(ChannelArray, DefaultsTo17ChannelsAndIgnoresBadCounts) {
    const Channel_Array standard;
    EXPECT_EQ(cutoffs_of(standard), (Cutoffs{248, 309, 383, 476, 592, 735, 913, 1135, 1410, 1752,
                                             2176, 2703, 3358, 4172, 5183, 6439, 8000}));
    // The constructor turns a bad count into a single channel up to 8000 Hz, whereas
    // set_number_of_channels below keeps the layout it has.
    for (int bad : {0, 18}) EXPECT_EQ(cutoffs_of(Channel_Array(bad)), (Cutoffs{8000})) << bad;

    Channel_Array five(5);
    for (int bad : {-3, 18}) {
        five.set_number_of_channels(bad);
        EXPECT_EQ(five.size(), 5) << bad;
    }
    five.set_number_of_channels(2);
    EXPECT_EQ(cutoffs_of(five), (Cutoffs{1265, 8000}));
}

TEST(ChannelArray, GetChannelAndBounds) {
    const Channel_Array two(2);
    // Cutoffs are inclusive: 1265 Hz is still channel 1 and 1266 Hz starts channel 2. The last
    // channel ends at 8000, so 8001 is out of bounds.
    const struct {
        unsigned short f;
        int channel;
    } cases[] = {{1265, 1}, {1266, 2}, {100, 1}, {8000, 2}};
    for (const auto& c : cases) EXPECT_EQ(two.get_channel(c.f), c.channel) << c.f;
    EXPECT_TRUE(throws_bound_limits([&] { two.get_channel(8001); }));
    for (int bad : {0, 3, -1}) EXPECT_TRUE(throws_bound_limits([&] { two[bad]; })) << bad;

    try {
        two[0];
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Channel_Array Bound limits");
    }
}

TEST(ChannelArray, AddsAndRemovesCutoffs) {
    Channel_Array a(1);
    a.add_cutoff_frequency(1000);
    EXPECT_EQ(cutoffs_of(a), (Cutoffs{1000, 8000}));
    // A cutoff already present, and one above the last cutoff, leave the array unchanged.
    a.add_cutoff_frequency(1000);
    a.add_crossover_frequency(9000);
    EXPECT_EQ(cutoffs_of(a), (Cutoffs{1000, 8000}));
    a.add_crossover_frequency(3000);
    EXPECT_EQ(cutoffs_of(a), (Cutoffs{1000, 3000, 8000}));
    a.remove_cutoff_frequency(3000);
    a.remove_cutoff_frequency(4444);
    // The last cutoff can be removed too. Coverage then ends at 1000 Hz, so looking up 2000 Hz
    // throws. The absent 4444 was ignored.
    a.remove_cutoff_frequency(8000);
    EXPECT_EQ(cutoffs_of(a), (Cutoffs{1000}));
    EXPECT_TRUE(throws_bound_limits([&] { a.get_channel(2000); }));

    Channel_Array b(2);
    b.remove_channel(0);
    b.remove_channel(3);
    EXPECT_EQ(cutoffs_of(b), (Cutoffs{1265, 8000}));
    b.remove_channel(1);
    EXPECT_EQ(cutoffs_of(b), (Cutoffs{8000}));
}

TEST(ChannelArray, EmptyArrayLendsNothingAndThrowsOnLookup) {
    Channel_Array a(2);
    EXPECT_EQ(a.get_object(), std::as_const(a).get_object());
    const auto* lent = static_cast<const kelvra::Cutoff_List*>(std::as_const(a).get_object());
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(kelvra::cutoff_list_count(lent), 2u);

    // Removes from the top: taking channel 1 first would renumber channel 2 to 1, and the second
    // call would then hit an absent channel and do nothing.
    a.remove_channel(2);
    a.remove_channel(1);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.get_object(), nullptr);
    EXPECT_EQ(std::as_const(a).get_object(), nullptr);
    EXPECT_TRUE(throws_bound_limits([&] { a.get_channel(100); }));
    EXPECT_TRUE(throws_bound_limits([&] { a[1]; }));
    // Adding a cutoff cannot revive an empty array; it stays at size 0.
    a.add_cutoff_frequency(1000);
    EXPECT_EQ(a.size(), 0);
    a.set_number_of_channels(3);  // a count rebuilds the layout
    EXPECT_EQ(cutoffs_of(a), (Cutoffs{684, 2339, 8000}));
}

TEST(ChannelArray, CopiesAreIndependent) {
    Channel_Array a(2);
    Channel_Array b(a);
    // Has 4 channels before the assignment, so the check below also shows that the old cutoffs are
    // replaced, not merged.
    Channel_Array c(4);
    c = a;
    const Channel_Array& same = c;
    c = same;  // self-assignment keeps the list
    b.add_cutoff_frequency(500);
    c.remove_channel(1);
    EXPECT_EQ(cutoffs_of(a), (Cutoffs{1265, 8000}));
    EXPECT_EQ(cutoffs_of(b), (Cutoffs{500, 1265, 8000}));
    EXPECT_EQ(cutoffs_of(c), (Cutoffs{8000}));
    EXPECT_NE(a.get_object(), b.get_object());
    EXPECT_NE(a.get_object(), c.get_object());
}
