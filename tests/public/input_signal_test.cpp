/*
 * Checks the input signal class, which holds its levels twice: as a container for the caller and
 * as a record for the engine. The helpers read both sides, and expect_in_step compares them after
 * each kind of change, from construction and edits to copies, assignments through base references
 * and failed allocations. Other tests write the sound-field or real-ear levels into output
 * containers. The fixture loads the signal tables before each test and unloads them after it,
 * because signals built from a level or a vocal effort take their levels from that store.
 */
#include <gtest/gtest.h>
#include <tarvik/input_signal.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "signals/signal_record.h"
#include "signals/signal_tables.h"
#include "support/alloc_failure.h"

using namespace Tarvik;
using kelvra::Signal_Record;
using kelvra_test::ltass_levels;
using kelvra_test::Pairs;
using kelvra_test::shifted;

namespace {

// On a signal, get_object gives the engine record, not the level list. The list is reached by
// naming the base class, as free_slots_zero does.
const Signal_Record* record_of(const Input_Signal& s) {
    return static_cast<const Signal_Record*>(s.get_object());
}

Pairs container_pairs(const Container& c) {
    Pairs out;
    for (int i = 0; i < c.size(); ++i) out.emplace_back(c[i].frequency, c[i].level);
    return out;
}

Pairs record_pairs(const Input_Signal& s) {
    // A null record is passed on as a null list and not dereferenced, so the helper can also be
    // used on signals built while memory runs out.
    const Signal_Record* r = record_of(s);
    return kelvra_test::pairs_of(r != nullptr ? r->levels : nullptr);
}

double record_overall(const Input_Signal& s) {
    const Signal_Record* r = record_of(s);
    // The engine's no-level value is not the container's: inserting CONTAINER_NO_LEVEL removes a
    // level, while this one is stored like any number.
    return r != nullptr ? r->overall : kelvra::ENGINE_NO_LEVEL;
}

// The container's levels and the engine record's levels agree.
void expect_in_step(const Input_Signal& s) { EXPECT_EQ(container_pairs(s), record_pairs(s)); }

// An output container that remembers every insert and the unit it saw.
class Recorder : public DataContainer {
  public:
    // Starts in HL, a unit that neither output function sets, so a unit change is visible.
    Recorder() : DataContainer(HL) {}
    using DataContainer::insert;
    void insert(unsigned short frequency, double level) override {
        // The unit is noted at the moment of the insert, before the base class stores the level.
        inserts.push_back({frequency, get_unit()});
        DataContainer::insert(frequency, level);
    }
    void clear() override {
        ++clears;
        DataContainer::clear();
    }
    std::vector<std::pair<unsigned short, Units>> inserts;
    int clears = 0;
};

// Whether every slot of the container's list past its levels is zero bytes.
bool free_slots_zero(const DataContainer& c) {
    // The qualified call bypasses any override and yields the container's own level list. With no
    // list there are no free slots, which counts as zero.
    const auto* list = static_cast<const kelvra::Level_List*>(c.Container::get_object());
    if (list == nullptr) return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(list->elements + list->count);
    const std::size_t n = (list->capacity - list->count) * sizeof(kelvra::Element);
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// Same frequencies, and levels the same bit for bit (a NaN equals a NaN).
void expect_same_levels(const Container& a, const Container& b) {
    // Must stop here on a mismatch, since the loop indexes both containers by the size of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].frequency, b[i].frequency);
        // A plain comparison would reject two equal NaNs and accept 0.0 for -0.0; comparing the
        // bytes does neither.
        EXPECT_EQ(std::memcmp(&a[i].level, &b[i].level, sizeof(double)), 0) << a[i].frequency;
    }
}

class InputSignal : public ::testing::Test {
  protected:
    // A failed load is fatal in SetUp, so the test body is not run without tables.
    void SetUp() override { ASSERT_TRUE(kelvra_test::load_tables(kelvra_test::signal_tables())); }
    void TearDown() override { kelvra_test::unload_store(); }
};

TEST_F(InputSignal, FromLevelFillsRecordThenContainer) {
    Input_Signal s(240, 70.5, SPEECH);
    EXPECT_EQ(s.get_unit(), DataContainer::SF);
    // The levels for 70.5 dB are the Raised ones, each moved up by 5.5 dB.
    EXPECT_EQ(container_pairs(s), shifted(ltass_levels("Adult", "Raised"), 5.5));
    expect_in_step(s);
    EXPECT_EQ(s.overall_level(), 70.5);
    EXPECT_EQ(record_overall(s), 70.5);
    EXPECT_EQ(kelvra::signal_record_type(record_of(s)), kelvra::signal_tag_SPEECH());

    // At 40 dB the signal gets no levels at all, yet it keeps the overall level it was asked for.
    Input_Signal quiet(240, 40.0, SPEECH);
    EXPECT_EQ(quiet.size(), 0);
    EXPECT_EQ(quiet.overall_level(), 40.0);
    EXPECT_EQ(quiet.soundfield_level(1000), CONTAINER_NO_LEVEL);
}

// At 90 dB neither type has levels, but they differ in the record: a pure tone passes its overall
// level on to the engine, while speech leaves the engine with none. The container reports 90 dB
// for both.
TEST_F(InputSignal, LoudToneCarriesOnlyItsOverallLevel) {
    Input_Signal tone(300, 90.0, PURETONE);
    EXPECT_EQ(tone.size(), 0);
    EXPECT_EQ(record_of(tone)->levels, nullptr);
    EXPECT_EQ(tone.overall_level(), 90.0);
    EXPECT_EQ(record_overall(tone), 90.0);

    Input_Signal speech(300, 90.0, SPEECH);
    EXPECT_EQ(speech.size(), 0);
    EXPECT_EQ(speech.overall_level(), 90.0);
    EXPECT_EQ(record_overall(speech), kelvra::ENGINE_NO_LEVEL);
}

TEST_F(InputSignal, VocalEffortKeepsEnumeratorAsContainerOverall) {
    struct Case {
        unsigned short age;
        Signal_Level level;
        const char* group;
        const char* name;
        double shift;
    };
    // The rows sit on the edges of the rules: age 215 is still a child and 216 an adult, and
    // Own_Voice is lowered by 3 dB at age 60 but not at 61.
    const Case cases[] = {
        {240, static_cast<Signal_Level>(55), "Adult", "Soft", 0.0},
        {215, Conversation, "Child", "Conversation", 0.0},
        {216, Conversation, "Adult", "Conversation", 0.0},
        {60, Own_Voice, "Child", "Own_Voice", -3.0},
        {61, Own_Voice, "Child", "Own_Voice", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        SCOPED_TRACE(c.name);
        Input_Signal s(c.age, c.level, COMPOSITE);
        const Pairs expected = shifted(ltass_levels(c.group, c.name), c.shift);
        EXPECT_EQ(container_pairs(s), expected);
        expect_in_step(s);
        // The two overall levels differ on purpose. The container repeats the enumerator's number,
        // 55.0 in the first row, while the record holds the power sum of the actual levels.
        EXPECT_EQ(s.overall_level(), static_cast<double>(c.level));
        EXPECT_NEAR(record_overall(s), kelvra_test::power_sum(expected), 1e-9);
        EXPECT_EQ(s.get_type(), COMPOSITE);
    }
}

TEST_F(InputSignal, UnknownTypeIsKeptButTreatedAsSpeech) {
    Input_Signal s(static_cast<Verification_Signal>(7));
    EXPECT_EQ(static_cast<int>(s.get_type()), 7);
    // The number 7 is kept for the caller, but the engine only sees the speech tag.
    EXPECT_EQ(kelvra::signal_record_type(record_of(s)), kelvra::signal_tag_SPEECH());
    EXPECT_EQ(s.get_unit(), DataContainer::SF);
    EXPECT_EQ(s.overall_level(), CONTAINER_NO_LEVEL);
}

TEST_F(InputSignal, EditsKeepRecordInStep) {
    // The elements are out of order and one carries the no-level value, so the constructor has to
    // sort them and drop the last.
    const element given[] = {{1000, 60.0}, {500, 55.0}, {2000, CONTAINER_NO_LEVEL}};
    Input_Signal s(given, 3, PURETONE);
    EXPECT_EQ(container_pairs(s), (Pairs{{500, 55.0}, {1000, 60.0}}));
    expect_in_step(s);
    // No overall level was given, so it is worked out from the levels: 60 and 55 dB add up to
    // about 61.2 dB.
    EXPECT_EQ(s.overall_level(), kelvra_test::power_sum({{500, 55.0}, {1000, 60.0}}));

    s.insert(element{2000, 50.0});  // reaches the overriding insert
    expect_in_step(s);
    EXPECT_EQ(s.size(), 3);
    // Inserting the no-level value removes the entry, and the record has to lose it as well.
    s.insert(1000, CONTAINER_NO_LEVEL);
    EXPECT_EQ(container_pairs(s), (Pairs{{500, 55.0}, {2000, 50.0}}));
    expect_in_step(s);
    s.insert(500, kelvra::ENGINE_NO_LEVEL);  // stored like any level
    expect_in_step(s);
    EXPECT_NEAR(record_overall(s), kelvra_test::power_sum(container_pairs(s)), 1e-9);

    s.erase(500);
    s.erase(2000);
    EXPECT_EQ(s.size(), 0);
    // Once the last level is gone the record has no list at all, not an empty one, and its overall
    // level is none.
    EXPECT_EQ(record_of(s)->levels, nullptr);
    EXPECT_EQ(record_overall(s), kelvra::ENGINE_NO_LEVEL);

    Input_Signal empty(nullptr, 0, SPEECH);
    EXPECT_EQ(record_of(empty)->levels, nullptr);
}

TEST_F(InputSignal, ClearKeepsTypeTagAndUnit) {
    Input_Signal s(240, 60.0, PURETONE);
    // Changed from SF so that a clear which restored the signal's initial unit would be noticed.
    s.set_unit(DataContainer::HL);
    s.clear();
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.overall_level(), CONTAINER_NO_LEVEL);
    EXPECT_EQ(s.get_unit(), DataContainer::HL);
    EXPECT_EQ(s.get_type(), PURETONE);
    // The record outlives the clear; only its levels and overall level go. The check is fatal
    // because the next lines read through the pointer.
    ASSERT_NE(record_of(s), nullptr);
    EXPECT_EQ(kelvra::signal_record_type(record_of(s)), kelvra::signal_tag_PURETONE());
    EXPECT_EQ(record_of(s)->levels, nullptr);
    EXPECT_EQ(record_overall(s), kelvra::ENGINE_NO_LEVEL);
}

// A container of the library's own type that held levels and an overall
// level before (a few, or more than its inline storage) ends as a container
// that takes each insert ends: the signal's levels, a NaN among them kept as
// it is, no overall level, the unit set, and zero slots past the levels.
TEST_F(InputSignal, OwnContainersHoldWhatInsertingEachLevelGives) {
    Input_Signal s(240, 60.0, SPEECH);
    // A signal stores a NaN as a level, so it must reach the output containers too.
    s.insert(630, NAN);
    ASSERT_TRUE(std::isnan(s.level(630)));
    // With 80 the earlier frequencies run from 100 to 8000 Hz and overlap the signal's own, so
    // both overwritten and left-over entries are covered.
    for (unsigned short held : {3, 80}) {
        for (bool real_ear : {false, true}) {
            SCOPED_TRACE(testing::Message() << held << (real_ear ? " real ear" : " sound field"));
            DataContainer own(75.0, DataContainer::HL);
            Recorder each;
            for (unsigned short f = 1; f <= held; ++f) {
                own.insert(f * 100, 1.0);
                each.insert(f * 100, 1.0);
            }
            if (real_ear) {
                s.real_ear_level(&own);
                s.real_ear_level(&each);
            } else {
                s.soundfield_level(&own);
                s.soundfield_level(&each);
            }
            expect_same_levels(own, each);
            EXPECT_EQ(own.size(), s.size());
            EXPECT_TRUE(std::isnan(own.level(630)));
            // The levels include a NaN, so only the loss of the old 75 dB is checked; the
            // comparison also holds if the new value is a NaN.
            EXPECT_NE(own.overall_level(), 75.0);
            EXPECT_EQ(own.get_unit(), real_ear ? DataContainer::reSPL : DataContainer::SF);
            EXPECT_TRUE(free_slots_zero(own));
        }
    }
    // A level that the open-ear gain (2 dB at 500 Hz) carries onto the
    // no-level value is erased, as inserting it is; without tables the real-
    // ear levels are none.
    s.insert(500, CONTAINER_NO_LEVEL - 2.0);
    DataContainer own;
    Recorder each;
    s.real_ear_level(&own);
    s.real_ear_level(&each);
    expect_same_levels(own, each);
    EXPECT_FALSE(own.has_level(500));
    // Just one level is missing, the one at 500 Hz: the stored value plus the 2 dB gain is the
    // no-level value itself.
    EXPECT_EQ(own.size(), s.size() - 1);
    kelvra_test::unload_store();
    // Without tables the container is still emptied and given its unit, so the levels of the
    // previous call do not remain.
    s.real_ear_level(&own);
    EXPECT_EQ(own.size(), 0);
    EXPECT_EQ(own.get_unit(), DataContainer::reSPL);
    ASSERT_TRUE(kelvra_test::load_tables(kelvra_test::signal_tables()));

    // Written into the signal itself, the sound-field levels are its own again.
    const int size = s.size();
    const double at_1000 = s.level(1000);
    // Source and target are the same object here. Clearing the target before reading the source
    // would lose every level.
    s.soundfield_level(&s);
    EXPECT_EQ(s.size(), size);
    EXPECT_EQ(s.level(1000), at_1000);
}

TEST_F(InputSignal, RealEarAndSoundFieldLevels) {
    Input_Signal s(240, 60.0, SPEECH);
    const Pairs sf = ltass_levels("Adult", "Conversation");
    // 250 Hz is not in the open-ear table: the real-ear level is the sound-field level.
    EXPECT_EQ(s.real_ear_level(250), s.soundfield_level(250));
    EXPECT_EQ(s.soundfield_level(500), sf[1].second);
    // The real-ear level is the sound-field level plus the open-ear gain, 2 dB at 500 Hz and,
    // further down, 3.5 dB at 1000 Hz.
    EXPECT_EQ(s.real_ear_level(500), sf[1].second + 2.0);
    // The signal has no level at 4000 Hz, and no gain is added to the no-level value.
    EXPECT_EQ(s.real_ear_level(4000), CONTAINER_NO_LEVEL);

    Recorder ear;
    // The signal has no 125 Hz level, so this one must be gone afterwards. Its own insert is then
    // wiped from the log.
    ear.insert(125, 1.0);
    ear.inserts.clear();
    s.real_ear_level(&ear);
    EXPECT_EQ(ear.clears, 1);
    EXPECT_EQ(ear.get_unit(), DataContainer::reSPL);
    ASSERT_EQ(ear.inserts.size(), sf.size());  // every level through the virtual insert
    EXPECT_EQ(ear.level(1000), sf[3].second + 3.5);
    EXPECT_EQ(ear.level(125), CONTAINER_NO_LEVEL);

    Recorder field;
    s.soundfield_level(&field);
    EXPECT_EQ(field.get_unit(), DataContainer::SF);
    EXPECT_EQ(container_pairs(field), sf);
    // A null container is accepted by both functions and ignored.
    s.real_ear_level(static_cast<DataContainer*>(nullptr));
    s.soundfield_level(static_cast<DataContainer*>(nullptr));

    kelvra_test::unload_store();
    s.real_ear_level(&ear);
    EXPECT_EQ(ear.size(), 0);
    EXPECT_EQ(ear.get_unit(), DataContainer::reSPL);
}

TEST_F(InputSignal, CopiesAndAssignmentsAreDeepAndInStep) {
    Input_Signal source(240, 80.0, COMPOSITE);
    // The caller owns the copy, hence the unique_ptr; the result can be null when memory runs out.
    std::unique_ptr<Input_Signal> copy(source.copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->get_object(), source.get_object());
    copy->insert(500, 10.0);
    expect_in_step(*copy);
    // 80 dB speech is the Loud levels plus 6 dB. The 10.0 written into the copy at the same
    // frequency must not show here.
    EXPECT_EQ(source.level(500), ltass_levels("Adult", "Loud")[1].second + 6.0);
    expect_in_step(source);

    Input_Signal target(PURETONE);
    target = source;
    EXPECT_EQ(target.get_type(), COMPOSITE);
    EXPECT_EQ(target.overall_level(), 80.0);
    EXPECT_EQ(record_overall(target), 80.0);
    EXPECT_EQ(container_pairs(target), container_pairs(source));
    expect_in_step(target);
    // Self-assignment must not release the record before reading from it.
    target = target;
    expect_in_step(target);

    // Assigned through a base reference the engine record follows the levels.
    const element plain_levels[] = {{1000, 42.0}};
    DataContainer plain(plain_levels, 1, DataContainer::HL);
    DataContainer& as_data = target;
    // A plain container has no signal type, so the target takes over its levels and unit but stays
    // COMPOSITE.
    as_data = plain;
    EXPECT_EQ(container_pairs(target), (Pairs{{1000, 42.0}}));
    EXPECT_EQ(target.get_unit(), DataContainer::HL);
    EXPECT_EQ(target.get_type(), COMPOSITE);
    expect_in_step(target);
    Container& as_container = target;
    // Assigning an empty base container must reach the record as well, which drops its list.
    as_container = Container();
    EXPECT_EQ(target.size(), 0);
    EXPECT_EQ(record_of(target)->levels, nullptr);

    // Through the base slot another signal is copied whole.
    as_data = source;
    // The static type on the left is still the base, yet the overall level arrives in the record,
    // which a plain container's assignment could not supply.
    EXPECT_EQ(record_overall(target), 80.0);
    expect_in_step(target);
}

// A caller's signal class: its erase takes part when a level is removed.
class CountingSignal : public Input_Signal {
  public:
    // The cast selects the constructor that takes elements; with a count of 0 the signal starts
    // without levels.
    CountingSignal() : Input_Signal(static_cast<const element*>(nullptr), 0, SPEECH) {}
    void erase(unsigned short frequency) override {
        ++erases;
        Input_Signal::erase(frequency);
    }
    int erases = 0;
};

TEST_F(InputSignal, DerivedSignalTakesPartThroughVirtualCalls) {
    CountingSignal s;
    Input_Signal& base = s;
    base.insert(element{1000, 50.0});
    expect_in_step(s);
    // Removing by inserting the no-level value goes through the virtual erase, exactly once, so a
    // caller's override sees the removal.
    base.insert(1000, CONTAINER_NO_LEVEL);
    EXPECT_EQ(s.erases, 1);
    EXPECT_EQ(s.size(), 0);
    expect_in_step(s);
}

// Makes the allocation at a different position fail in each round, from the first to the fortieth.
// Whatever fails, container and record must hold the same levels. The reference signal is built
// before any failure is armed, so it is complete.
TEST_F(InputSignal, AllocationFailureNeverSplitsContainerFromRecord) {
    Input_Signal reference(240, 66.0, SPEECH);
    for (long n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        kelvra_test::FailAfter fail(n);
        Input_Signal s(240, 66.0, SPEECH);
        expect_in_step(s);
        // The requested overall level survives even when the levels could not be stored.
        EXPECT_EQ(s.overall_level(), 66.0);
        // Kept so that an insert that failed can be shown to have left the earlier levels
        // untouched.
        const Pairs before = container_pairs(s);
        s.insert(1500, 30.0);
        expect_in_step(s);
        // An insert either happens whole or not at all.
        if (s.size() == static_cast<int>(before.size())) {
            EXPECT_EQ(container_pairs(s), before);
        }
        s.erase(250);
        expect_in_step(s);
        Input_Signal copied(s);
        expect_in_step(copied);
        // The copy already has contents, so a failure here strikes while old levels are being
        // replaced.
        copied = reference;
        expect_in_step(copied);
        const element given[] = {{500, 1.0}, {1000, 2.0}};
        Input_Signal from_elements(given, 2, SPEECH);
        expect_in_step(from_elements);
        std::unique_ptr<Input_Signal> heap(s.copy());
        // A failed copy returns null, which is an accepted outcome; a copy that exists must be
        // consistent.
        if (heap) {
            expect_in_step(*heap);
        }
    }
}

}  // namespace
