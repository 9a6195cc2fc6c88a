/*
 * Tests the two level containers: Container, a list of levels kept in ascending frequency, and
 * DataContainer, which adds a unit and an optional overall level. CONTAINER_NO_LEVEL runs through
 * both: inserting it removes an entry, and lookups return it when there is nothing to report. The
 * tests follow insertion, exact lookup, interpolation, copying and the lending of the internal
 * list, then show where a set overall level changes the answers of the base class.
 */
#include <gtest/gtest.h>
#include <tarvik/exceptions.h>
#include <tarvik/levels.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "levels/level_list.h"

using namespace Tarvik;

namespace {

using Pairs = std::vector<std::pair<unsigned short, double>>;

// Goes through size() and operator[], so an overall level alone gives an empty result.
Pairs contents(const Container& c) {
    Pairs out;
    for (int i = 0; i < c.size(); ++i) out.emplace_back(c[i].frequency, c[i].level);
    return out;
}

Container make(const Pairs& pairs) {
    Container c;
    for (const auto& p : pairs) c.insert(p.first, p.second);
    return c;
}

// A container that records which slot insert(const element&) lands in.
struct Recording : Container {
    int calls = 0;
    // The added 1 dB marks levels that came through this override. Inserting element{250, 10} must
    // therefore store 11, which proves that the element overload forwards to the virtual
    // two-argument insert.
    void insert(unsigned short frequency, double level) override {
        ++calls;
        Container::insert(frequency, level + 1);
    }
    using Container::insert;
};

}  // namespace

TEST(Container, NoLevelIsTheWidenedSinglePrecisionValue) {
    // This is -999.9 rounded to float and then widened to double. The engine's own marker is a
    // different double, so neither can stand in for the other in an exact comparison.
    EXPECT_EQ(CONTAINER_NO_LEVEL, -999.9000244140625);
    EXPECT_NE(CONTAINER_NO_LEVEL, kelvra::ENGINE_NO_LEVEL);
}

TEST(Container, InsertKeepsOrderReplacesAndRemovesOnNoLevel) {
    Container c;
    c.insert(1000, 50);
    c.insert(element{500, 40});
    EXPECT_EQ(contents(c), (Pairs{{500, 40}, {1000, 50}}));
    c.insert(1000, 55);
    EXPECT_EQ(contents(c), (Pairs{{500, 40}, {1000, 55}}));
    // Storing the marker erases the entry, so the list never holds a frequency without a level.
    c.insert(1000, CONTAINER_NO_LEVEL);
    EXPECT_EQ(contents(c), (Pairs{{500, 40}}));
    c.insert(1000, kelvra::ENGINE_NO_LEVEL);  // an ordinary level here
    EXPECT_EQ(c.level(1000), kelvra::ENGINE_NO_LEVEL);
    // Erasing an absent frequency does nothing.
    c.erase(1234);
    c.erase(500);
    EXPECT_EQ(c.size(), 1);

    Recording r;
    r.insert(element{250, 10});
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.level(250), 11.0);
}

TEST(Container, ExactLookupOnlyAndOverallLevel) {
    const Container c = make({{500, 20}, {2000, 40}});
    // 1000 Hz lies between two stored frequencies, but level() does not interpolate; a caller who
    // wants that uses interpolate().
    EXPECT_EQ(c.level(1000), CONTAINER_NO_LEVEL);
    EXPECT_FALSE(c.has_level(1000));
    EXPECT_TRUE(c.has_level(2000));
    EXPECT_EQ(c.level(500), 20.0);

    // Levels add as powers: 60 dB is 10^6, twice that is 2e6, and the sum is about 63.01 dB.
    EXPECT_NEAR(make({{1000, 60}, {2000, 60}}).overall_level(), 10 * std::log10(2e6), 1e-9);
    EXPECT_EQ(Container().overall_level(), CONTAINER_NO_LEVEL);
    EXPECT_TRUE(Container().empty());
}

TEST(Container, ElementArrayConstructorAppliesInOrder) {
    // The elements act as successive inserts: 60 replaces 50 at 1000 Hz, and the marker at 500 Hz
    // removes nothing, since nothing is there. In the next array the marker comes second and takes
    // the stored level away.
    const element replace[] = {{1000, 50}, {1000, 60}, {500, CONTAINER_NO_LEVEL}};
    EXPECT_EQ(contents(Container(replace, 3)), (Pairs{{1000, 60}}));
    const element removed[] = {{1000, 50}, {1000, CONTAINER_NO_LEVEL}};
    EXPECT_EQ(Container(removed, 2).size(), 0);
    EXPECT_EQ(Container(replace, 0).size(), 0);
    EXPECT_EQ(Container(replace, -1).size(), 0);
    // A null array gives an empty container even with a positive count.
    EXPECT_EQ(Container(nullptr, 3).size(), 0);
}

TEST(Container, IndexOutsideThrowsMissingUserData) {
    const Container c = make({{500, 20}});
    // 1 is the first index past a single element, and -1 checks the lower end.
    for (int bad : {1, -1}) {
        try {
            c[bad];
            FAIL() << bad;
        } catch (const Exception::io& e) {
            EXPECT_STREQ(e.what(), "Missing User Data");
            EXPECT_EQ(e.code(), Exception::io::MISSING_USER_DATA);
        }
    }
}

TEST(Container, InterpolateAndNeighbours) {
    const element a{500, 20}, b{2000, 40}, none_a{500, CONTAINER_NO_LEVEL},
        none_b{2000, CONTAINER_NO_LEVEL};
    // Interpolation is linear over the logarithm of frequency: 1000 Hz is one of the two octaves
    // from 500 to 2000, so 20 + 20/2 = 30. At 4000 Hz the same 10 dB per octave continues to 50.
    EXPECT_NEAR(Container::interpolate(1000, a, b), 30.0, 1e-12);
    EXPECT_NEAR(Container::interpolate(4000, a, b), 50.0, 1e-12);  // extrapolated
    // When one end has no level, the other end's level is used unchanged; with neither, the result
    // is the marker.
    EXPECT_EQ(Container::interpolate(1000, none_a, b), 40.0);
    EXPECT_EQ(Container::interpolate(1000, a, none_b), 20.0);
    EXPECT_EQ(Container::interpolate(1000, none_a, none_b), CONTAINER_NO_LEVEL);

    const Container c = make({{500, 1}, {1000, 2}, {2000, 3}});
    // Neighbours are found only for a frequency that is itself stored. 750 Hz lies between 500 and
    // 1000, yet both sides come back as frequency 0 with no level, the same value that marks a
    // missing neighbour at either end.
    const struct {
        unsigned short f;
        element lower, upper;
    } cases[] = {
        {1000, {500, 1}, {2000, 3}},
        {500, {0, CONTAINER_NO_LEVEL}, {1000, 2}},
        {2000, {1000, 2}, {0, CONTAINER_NO_LEVEL}},
        {750, {0, CONTAINER_NO_LEVEL}, {0, CONTAINER_NO_LEVEL}},
    };
    for (const auto& k : cases) {
        // Filled with 1 beforehand, so the comparison fails if the method leaves an output
        // unwritten.
        element lower{1, 1}, upper{1, 1};
        c.get_surrounding_elements(k.f, lower, upper);
        EXPECT_EQ(lower.frequency, k.lower.frequency) << k.f;
        EXPECT_EQ(lower.level, k.lower.level) << k.f;
        EXPECT_EQ(upper.frequency, k.upper.frequency) << k.f;
        EXPECT_EQ(upper.level, k.upper.level) << k.f;
    }
}

TEST(Container, CopiesAreIndependentAndLendTheirList) {
    Container source = make({{500, 1}, {1000, 2}});
    Container copied(source);
    Container assigned = make({{8000, 9}});
    assigned = source;
    // copy() returns a new object that the caller owns.
    std::unique_ptr<Container> heap(source.copy());
    // Changes each copy in a different way; the source must still hold its two elements.
    copied.insert(250, 0);
    assigned.erase(500);
    heap->clear();
    EXPECT_EQ(contents(source), (Pairs{{500, 1}, {1000, 2}}));
    EXPECT_EQ(copied.size(), 3);
    EXPECT_EQ(contents(assigned), (Pairs{{1000, 2}}));
    EXPECT_TRUE(heap->empty());

    assigned = Container();  // an empty source empties it
    EXPECT_TRUE(assigned.empty());
    const Container& same = source;
    source = same;
    EXPECT_EQ(source.size(), 2);

    // The lent pointer gives direct access to the container's own list, and both overloads return
    // the same one. An empty container lends null, as the cleared copy shows, so a borrower has to
    // check.
    const auto* lent = static_cast<const kelvra::Level_List*>(std::as_const(source).get_object());
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(kelvra::level_list_count(lent), 2u);
    EXPECT_EQ(source.get_object(), lent);
    EXPECT_EQ(heap->get_object(), nullptr);
}

TEST(DataContainer, OverallOnlyStandsForEveryFrequency) {
    // Only the overall level is set. The container is empty, yet level() answers 65 for each
    // frequency tried, so size() alone does not tell whether it carries data.
    DataContainer d(65.0, DataContainer::SF);
    EXPECT_EQ(d.size(), 0);
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(d.get_unit(), DataContainer::SF);
    for (unsigned short f : {0, 250, 1000, 65535}) {
        EXPECT_EQ(d.level(f), 65.0);
        EXPECT_TRUE(d.has_level(f));
    }
    EXPECT_EQ(d.overall_level(), 65.0);
    EXPECT_EQ(d.get_object(), nullptr);

    d.insert(1000, 50);
    EXPECT_EQ(d.level(1000), 50.0);
    EXPECT_EQ(d.level(500), CONTAINER_NO_LEVEL);
    EXPECT_TRUE(d.has_level(500));
    EXPECT_EQ(d.overall_level(), 65.0);

    // clear() removes the overall level along with the elements but leaves the unit.
    d.clear();
    EXPECT_EQ(d.overall_level(), CONTAINER_NO_LEVEL);
    EXPECT_FALSE(d.has_level(500));
    EXPECT_EQ(d.get_unit(), DataContainer::SF);

    const DataContainer nan_overall(NAN, DataContainer::HL);  // NaN counts as set
    EXPECT_TRUE(std::isnan(nan_overall.overall_level()));
    EXPECT_TRUE(nan_overall.has_level(1000));
}

TEST(DataContainer, WithoutOverallLevelBehavesAsContainer) {
    DataContainer d;
    EXPECT_EQ(d.get_unit(), DataContainer::reSPL);
    EXPECT_EQ(d.overall_level(), CONTAINER_NO_LEVEL);
    EXPECT_EQ(d.level(1000), CONTAINER_NO_LEVEL);
    d.insert(1000, 60);
    d.insert(2000, 60);
    // With no overall level set, it is computed from the elements, about 63.01 dB here.
    EXPECT_NEAR(d.overall_level(), 10 * std::log10(2e6), 1e-9);
    d.set_unit(static_cast<DataContainer::Units>(9));  // stored unchecked
    EXPECT_EQ(d.get_unit(), 9);

    const element es[] = {{500, 1}, {250, 2}};
    const DataContainer from_array(es, 2, DataContainer::nHL);
    EXPECT_EQ(contents(from_array), (Pairs{{250, 2}, {500, 1}}));
    EXPECT_EQ(from_array.get_unit(), DataContainer::nHL);
    // 1 dB and 2 dB as powers are about 1.259 and 1.585; their sum of 2.844 gives about 4.54 dB.
    EXPECT_DOUBLE_EQ(from_array.overall_level(),
                     10 * std::log10(std::pow(10, 0.1) + std::pow(10, 0.2)));
}

TEST(DataContainer, AssignmentCopiesElementsUnitAndOverall) {
    // Filled with two elements first, so that assigning an empty source has something to remove.
    DataContainer target = DataContainer(nullptr, 0, DataContainer::SF);
    target.insert(500, 1);
    target.insert(1000, 2);
    const DataContainer empty_hl(40.0, DataContainer::HL);
    target = empty_hl;
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(target.get_unit(), DataContainer::HL);
    EXPECT_EQ(target.overall_level(), 40.0);

    DataContainer source(DataContainer::eHL);
    source.insert(250, 5);
    DataContainer copied(source);
    std::unique_ptr<DataContainer> heap(source.copy());
    // Changes the level in one copy and the unit in the other; neither change may reach the
    // source.
    copied.insert(250, 6);
    heap->set_unit(DataContainer::NONE);
    EXPECT_EQ(source.level(250), 5.0);
    EXPECT_EQ(source.get_unit(), DataContainer::eHL);
    EXPECT_EQ(heap->level(250), 5.0);

    // Assigning a plain Container replaces the elements only.
    DataContainer d(70.0, DataContainer::SF);
    // Assigning through a Container reference hands over a source without unit or overall level.
    // The overall level therefore stays 70 and is not recalculated from the 3 dB element.
    Container& base = d;
    base = make({{4000, 3}});
    EXPECT_EQ(contents(d), (Pairs{{4000, 3}}));
    EXPECT_EQ(d.overall_level(), 70.0);
}

TEST(DataContainer, UnitsHaveTheirPublicValues) {
    // Applications compile these numbers in, so renumbering would change the meaning of the units
    // they pass.
    EXPECT_EQ(DataContainer::NONE, 0);
    EXPECT_EQ(DataContainer::HL, 1);
    EXPECT_EQ(DataContainer::reSPL, 2);
    EXPECT_EQ(DataContainer::SF, 3);
    EXPECT_EQ(DataContainer::nHL, 4);
    EXPECT_EQ(DataContainer::eHL, 5);
}
