// Every allocation the level machinery makes is made to fail in turn: the
// result is none or status 1 (2 for a cut-off node), the inputs are left as
// they were, and nothing leaks (checked by the sanitizer build).
#include <gtest/gtest.h>
#include <tarvik/channel_array.h>
#include <tarvik/exceptions.h>
#include <tarvik/levels.h>

#include <cstring>
#include <memory>
#include <vector>

#include "levels/cutoff_list.h"
#include "levels/level_list.h"
#include "support/alloc_failure.h"

using namespace kelvra;
using kelvra_test::FailAfter;

namespace {

// Level i sits at frequency 100 * (i + 1), so filled(3) holds 0, 1 and 2 at 100, 200 and 300. A
// count above 655 would wrap the 16-bit frequency, since 656 gives 65600. The statuses of the sets
// are dropped, so the list has to be built before a FailAfter is in force.
Level_List_Ptr filled(int count) {
    Level_List_Ptr list(level_list_create());
    for (int i = 0; i < count; ++i) {
        level_list_set(list.get(), static_cast<std::uint16_t>(100 * (i + 1)), i);
    }
    return list;
}

// The counts are compared first, so memcmp runs only when both lists hold the same number of
// elements. It compares whole elements byte by byte, reserved bytes included, and a different
// capacity alone makes two lists differ.
bool same(const Level_List* a, const Level_List* b) {
    return a->count == b->count && a->capacity == b->capacity && a->overall == b->overall &&
           std::memcmp(a->elements, b->elements, a->count * sizeof(Element)) == 0;
}

std::vector<std::uint16_t> cutoffs_of(const Cutoff_List* list) {
    std::vector<std::uint16_t> out;
    for (std::uint32_t i = 0; i < cutoff_list_count(list); ++i)
        out.push_back(cutoff_list_at(list, i));
    return out;
}

// Makes the n-th allocation of `attempt` fail for n = 0, 1, ... until the
// attempt succeeds; `attempt(n)` checks the failed case and returns whether
// it succeeded. At least one failure must have been exercised.
template <class Attempt>
void fail_each_allocation(Attempt&& attempt) {
    long n = 0;
    // The bound ends the loop for an attempt that cannot succeed; n then reaches 1000 and the last
    // check fails.
    for (; n < 1000; ++n) {
        SCOPED_TRACE(n);
        if (attempt(n)) break;
    }
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 1000);
}

}  // namespace

TEST(MemoryExhaustion, CreatingLevelListsGivesNone) {
    Element records[22] = {};
    // The distinct frequencies 1 to 22 keep records from replacing each other, so the list ends
    // one element past the 21 that a new list has room for.
    for (int i = 0; i < 22; ++i) records[i].frequency = static_cast<std::uint16_t>(i + 1);
    const Level_List_Ptr source = filled(5);
    for (int op = 0; op < 5; ++op) {
        SCOPED_TRACE(op);
        fail_each_allocation([&](long n) {
            // The guard lives inside the attempt, so its count restarts for each n and the source,
            // built earlier, is not affected. The temporary pointers below release a successful
            // result before the attempt returns.
            FailAfter fail(n);
            switch (op) {
                case 0:
                    return Level_List_Ptr(level_list_create()) != nullptr;
                case 1:  // grows once
                    return Level_List_Ptr(level_list_from_elements(records, sizeof records)) !=
                           nullptr;
                case 2:
                    return Level_List_Ptr(level_list_copy(source.get())) != nullptr;
                case 3:
                    return Unit_Level_List_Ptr(unit_level_list_create(unit_tag_HL())) != nullptr;
                default:
                    return Unit_Level_List_Ptr(unit_level_list_make(unit_tag_HL(), source.get())) !=
                           nullptr;
            }
        });
    }
    EXPECT_EQ(level_list_count(source.get()), 5u);
}

TEST(MemoryExhaustion, FailedGrowthLeavesTheElements) {
    // 21 elements fill the list exactly, so a new frequency needs a larger array.
    Level_List_Ptr list = filled(21);
    Level_List_Ptr before(level_list_copy(list.get()));
    FailAfter fail(0);
    // 50 belongs in front of the first element and 9000 behind the last one at 2100, so both ends
    // are tried. The second call fails too because the guard goes on refusing after its first
    // refusal.
    EXPECT_EQ(level_list_set(list.get(), 50, 1), STATUS_OUT_OF_MEMORY);
    EXPECT_EQ(level_list_set(list.get(), 9000, 1), STATUS_OUT_OF_MEMORY);
    EXPECT_TRUE(same(list.get(), before.get()));
    EXPECT_EQ(level_list_set(list.get(), 100, 7), STATUS_OK);  // replacing needs no memory
}

TEST(MemoryExhaustion, CombiningReportsAnIncompleteResult) {
    // Both lists hold the same 22 frequencies, 100 to 2200, so there are 22 differences for an
    // output with room for 21.
    const Level_List_Ptr a = filled(22);
    const Level_List_Ptr b = filled(22);
    Level_List_Ptr out(level_list_create());
    FailAfter fail(0);  // the 22nd value needs the output to grow
    EXPECT_EQ(level_list_combine(level_difference, a.get(), b.get(), out.get()),
              STATUS_OUT_OF_MEMORY);
    // Unlike a failed set, a failed combine keeps the values it had already written, so a caller
    // has to go by the status and not by the contents.
    EXPECT_EQ(level_list_count(out.get()), 21u);
}

TEST(MemoryExhaustion, RegriddingAndSmoothingLeaveTheList) {
    using Op = Status (*)(Level_List*);
    for (Op op : {level_list_resample_all, level_list_resample_audiometric,
                  level_list_smooth_audiometric}) {
        // A short array makes the refill grow, so a late failure must undo it.
        Level_List* small = mem_new<Level_List>();
        // The list is put together by hand because level_list_create would give it more room than
        // two elements. The smart pointer below then takes it over.
        small->elements = mem_new_array<Element>(2);
        small->capacity = 2;
        small->overall = ENGINE_NO_LEVEL;
        Level_List_Ptr list(small);
        level_list_set(list.get(), 500, 20);
        level_list_set(list.get(), 1000, 30);
        fail_each_allocation([&](long n) {
            // The copy is made before the guard, so only allocations inside op are counted and
            // each n starts from an unchanged list.
            Level_List_Ptr work(level_list_copy(list.get()));
            FailAfter fail(n);
            const Status status = op(work.get());
            if (status == STATUS_OK) return true;
            EXPECT_EQ(status, STATUS_OUT_OF_MEMORY);
            EXPECT_TRUE(same(work.get(), list.get()));
            return false;
        });
    }
}

TEST(MemoryExhaustion, CutoffListsFailSafely) {
    {
        FailAfter fail(0);
        EXPECT_EQ(cutoff_list_create(), nullptr);
    }
    {
        // The one allocation granted is enough to get a list, which is usable and has no cut-offs.
        FailAfter fail(1);
        Cutoff_List_Ptr empty(cutoff_list_create());
        ASSERT_TRUE(empty);
        EXPECT_EQ(cutoff_list_count(empty.get()), 0u);
    }
    Cutoff_List_Ptr list(cutoff_list_create());
    cutoff_list_set_channels(list.get(), 4);
    const auto four = cutoffs_of(list.get());
    fail_each_allocation([&](long n) {
        FailAfter fail(n);
        return Cutoff_List_Ptr(cutoff_list_copy(list.get())) != nullptr;
    });
    {
        FailAfter fail(0);
        EXPECT_EQ(cutoff_list_add(list.get(), 1000), STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(cutoffs_of(list.get()), four);
        // Setting the channels replaces the old cut-offs, so a refusal at the first allocation
        // leaves the list empty, whereas the failed add above kept what was there.
        EXPECT_EQ(cutoff_list_set_channels(list.get(), 3), STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(cutoff_list_count(list.get()), 0u);
    }
    {
        FailAfter fail(2);  // top and one cut-off; the others are left out, and told
        EXPECT_EQ(cutoff_list_set_channels(list.get(), 4), STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(cutoffs_of(list.get()), (std::vector<std::uint16_t>{503, 8000}));
    }
}

TEST(MemoryExhaustion, AveragingGivesNone) {
    const Level_List_Ptr levels = filled(30);  // the result has to grow too
    Cutoff_List_Ptr cutoffs(cutoff_list_create());
    cutoff_list_set_channels(cutoffs.get(), 3);
    fail_each_allocation([&](long n) {
        FailAfter fail(n);
        return Level_List_Ptr(cutoff_list_average_levels(levels.get(), cutoffs.get())) != nullptr;
    });
    EXPECT_EQ(level_list_count(levels.get()), 30u);
}

TEST(MemoryExhaustion, ContainerWithoutListBehavesEmpty) {
    using namespace Tarvik;
    {
        FailAfter fail(0);  // a list is one allocation
        DataContainer d(DataContainer::HL);
        d.insert(1000, 50);
        EXPECT_EQ(d.size(), 0);
        EXPECT_TRUE(d.empty());
        EXPECT_EQ(d.level(1000), CONTAINER_NO_LEVEL);
        EXPECT_FALSE(d.has_level(1000));
        EXPECT_EQ(d.overall_level(), CONTAINER_NO_LEVEL);
        EXPECT_EQ(d.get_object(), nullptr);
        EXPECT_THROW(d[0], Exception::io);
        // Both start at level 1 so that a call which left them untouched would be noticed.
        element lower{1, 1}, upper{1, 1};
        d.get_surrounding_elements(1000, lower, upper);
        EXPECT_EQ(lower.level, CONTAINER_NO_LEVEL);
        // These two have no result to check; they only have to cope with the absent list.
        d.erase(1000);
        d.clear();
        DataContainer copy(d);
        EXPECT_TRUE(copy.empty());
        std::unique_ptr<DataContainer> heap(d.copy());
        // Either outcome is accepted: no object at all, or an object that holds nothing.
        EXPECT_TRUE(heap == nullptr || heap->empty());
    }
    Container target;
    target.insert(500, 1);
    FailAfter fail(0);
    const Container none;
    target = none;  // a source without a list holds nothing
    EXPECT_TRUE(target.empty());
}

TEST(MemoryExhaustion, ContainerStoresOrAssignsAllOrNothing) {
    using namespace Tarvik;
    Container c;
    // Frequencies 100 to 120 use up the room for 21 elements.
    for (int i = 0; i < 21; ++i) c.insert(static_cast<unsigned short>(100 + i), i);
    Container other;
    other.insert(8000, 1);
    {
        FailAfter fail(0);
        c.insert(50, 1);  // needs growth
        // The insert is not checked through a status, so its failure is seen in the unchanged size
        // and in 100 still being first.
        EXPECT_EQ(c.size(), 21);
        EXPECT_EQ(c[0].frequency, 100);
        other = c;  // the copy cannot be made
        EXPECT_EQ(other.size(), 1);
        EXPECT_EQ(other.level(8000), 1.0);
        Container copied(c);
        EXPECT_TRUE(copied.empty());
    }
    // With the guard gone the same assignment succeeds, which also shows that the failed attempts
    // left c whole.
    other = c;
    EXPECT_EQ(other.size(), 21);
}

TEST(MemoryExhaustion, ChannelArrayNeverThrowsBadAlloc) {
    using Tarvik::Channel_Array;
    const Channel_Array source(4);
    fail_each_allocation([&](long n) {
        FailAfter fail(n);
        // The three arrays share one allowance of n allocations, so as n grows the first refusal
        // moves from a to copy and then to the assignment.
        Channel_Array a(3);
        Channel_Array copy(source);
        Channel_Array assigned(2);
        // The size is read back instead of taken as 2, because the constructor above may itself
        // have run out of memory.
        const int before = assigned.size();
        assigned = source;
        if (a.size() == 3 && copy.size() == 4 && assigned.size() == 4) return true;
        EXPECT_LE(a.size(), 3);
        EXPECT_TRUE(assigned.size() == 4 || assigned.size() == before);
        EXPECT_EQ(copy.get_object() == nullptr, copy.size() == 0);
        // The lookup has to throw whether the copy came out empty or complete, as both can happen
        // when another array failed.
        EXPECT_THROW(copy.get_channel(9000), Tarvik::Exception::io);
        a.add_cutoff_frequency(300);
        a.remove_channel(1);
        a.set_number_of_channels(2);
        return false;
    });
    FailAfter fail(0);
    Channel_Array none;
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(none.get_object(), nullptr);
    EXPECT_THROW(none.get_channel(100), Tarvik::Exception::io);
    EXPECT_THROW(none[1], Tarvik::Exception::io);
    none = source;
    EXPECT_EQ(none.size(), 0);  // the copy cannot be made: unchanged
}
