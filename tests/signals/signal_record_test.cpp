/*
 * Checks the record that holds a signal's type tag, its level list and its overall level. A
 * spectrum gets in by one of three ways: an overall level that selects a speech table and shifts
 * it, a named speech level, or a list supplied by the caller. The tests then read it back as
 * levels, as an overall level, as sound-field or real-ear views, or through copy and assign.
 * Expected spectra are built from table levels plus a shift, so a wrong table and a wrong shift
 * both show. The speech and real-ear paths need loaded tables, which is why the order of loading
 * and unloading matters.
 */
#include "signals/signal_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "signals/signal_tables.h"
#include "support/alloc_failure.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

// Tests on this fixture start from freshly loaded tables, so one that unloads or replaces the
// store does not affect the next. Two tests unload the store themselves, so TearDown must also
// work on a store that is already unloaded.
class SignalRecord : public ::testing::Test {
  protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test goes on without
    // its tables.
    void SetUp() override { ASSERT_TRUE(load_tables(signal_tables())); }
    void TearDown() override { unload_store(); }
};

// Pairs of cases on both sides of a limit pin the bands: 40 has no band while 40.5 has one, 70 is
// still Conversation, 73 still Raised and 82 still Loud. A limit therefore belongs to the band
// below it.
TEST_F(SignalRecord, LevelChoosesVocalEffortBandAndShift) {
    struct Case {
        std::uint16_t age;
        double level;
        const char* group;  // null: no band
        const char* name;
        // The requested level minus the band's reference level, which the cases put at 60 for
        // Conversation, 65 for Raised, 74 for Loud and 83 for Shout. For example, 73.5 falls in
        // Loud and gives 73.5 - 74 = -0.5.
        double shift;
    };
    const Case cases[] = {
        {240, 40.0, nullptr, nullptr, 0.0},        {240, 40.5, "Adult", "Conversation", -19.5},
        {120, 65.0, "Child", "Conversation", 5.0}, {240, 70.0, "Adult", "Conversation", 10.0},
        {240, 70.5, "Adult", "Raised", 5.5},  // raised speech shifted from 65, not 72
        {240, 72.0, "Adult", "Raised", 7.0},       {240, 73.0, "Adult", "Raised", 8.0},
        {240, 73.5, "Adult", "Loud", -0.5},        {240, 82.0, "Adult", "Loud", 8.0},
        {240, 82.5, "Adult", "Shout", -0.5},       {215, 85.0, "Child", "Shout", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Signal_Record_Ptr record(signal_record_create(signal_tag_SPEECH()));
        ASSERT_TRUE(record);
        // A level outside every band keeps the overall level it had.
        ASSERT_EQ(signal_record_set_overall(record.get(), c.age, 60.0), STATUS_OK);
        const Status status = signal_record_set_overall(record.get(), c.age, c.level);
        double overall = 0.0;
        ASSERT_EQ(signal_record_overall(record.get(), &overall), STATUS_OK);
        // The first call, at 60, lies in the Conversation band. The refused one must drop that
        // spectrum and yet leave 60 as the overall level, so the two are not cleared together.
        if (c.group == nullptr) {
            EXPECT_EQ(status, STATUS_NOT_POSSIBLE);
            EXPECT_EQ(signal_record_levels(record.get()), nullptr);
            EXPECT_EQ(overall, 60.0);
            continue;
        }
        EXPECT_EQ(status, STATUS_OK);
        EXPECT_EQ(pairs_of(signal_record_levels(record.get())),
                  shifted(ltass_levels(c.group, c.name), c.shift));
        EXPECT_EQ(overall, c.level);  // the requested level, not the table's sum
    }
}

// 85 still selects Shout, so 85.01 probes just past the top of the speech range. There a pure tone
// stores its overall level without a spectrum, while speech and composite signals are refused and
// a new record stays at ENGINE_NO_LEVEL.
TEST_F(SignalRecord, AboveSpeechRangeOnlyPureTonesKeepTheirLevel) {
    struct Case {
        Tag type;
        double level;
        Status status;
        double overall;
    };
    // NaN compares false with any bound, so a check that only rejects levels that are too low or
    // too high would let it through. It must be refused even for a pure tone, which accepts high
    // levels.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {signal_tag_PURETONE(), 90.0, STATUS_OK, 90.0},
        {signal_tag_PURETONE(), 85.01, STATUS_OK, 85.01},
        {signal_tag_SPEECH(), 90.0, STATUS_NOT_POSSIBLE, ENGINE_NO_LEVEL},
        {signal_tag_COMPOSITE(), 90.0, STATUS_NOT_POSSIBLE, ENGINE_NO_LEVEL},
        {signal_tag_PURETONE(), nan, STATUS_NOT_POSSIBLE, ENGINE_NO_LEVEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tag_name(c.type));
        SCOPED_TRACE(c.level);
        Signal_Record_Ptr record(signal_record_create(c.type));
        EXPECT_EQ(signal_record_set_overall(record.get(), 300, c.level), c.status);
        EXPECT_EQ(signal_record_levels(record.get()), nullptr);
        EXPECT_EQ(record->overall, c.overall);
    }
}

// The age group changes from Child to Adult between 215 and 216. Own_Voice has a second limit: up
// to age 60 the Child spectrum is lowered by 3 dB, and from 61 it is used as it stands.
TEST_F(SignalRecord, VocalEffortReadsAgeGroupTable) {
    struct Case {
        std::uint16_t age;
        Tag level;
        const char* group;
        double shift;
    };
    const Case cases[] = {
        {215, speech_level_tag_Conversation(), "Child", 0.0},
        {216, speech_level_tag_Conversation(), "Adult", 0.0},
        {0, speech_level_tag_Own_Voice(), "Child", -3.0},
        {60, speech_level_tag_Own_Voice(), "Child", -3.0},
        {61, speech_level_tag_Own_Voice(), "Child", 0.0},
        {240, speech_level_tag_Own_Voice(), "Adult", 0.0},
        {30, speech_level_tag_Shout(), "Child", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        SCOPED_TRACE(tag_name(c.level));
        // The record is a pure tone on purpose: loading a speech spectrum must work for that type
        // and leave the type as it was.
        Signal_Record_Ptr record(signal_record_create(signal_tag_PURETONE()));
        ASSERT_EQ(signal_record_load_speech(record.get(), c.age, c.level), STATUS_OK);
        const Pairs expected = shifted(ltass_levels(c.group, tag_name(c.level)), c.shift);
        EXPECT_EQ(pairs_of(signal_record_levels(record.get())), expected);
        // Here the overall level is the power sum of the shifted spectrum, unlike
        // signal_record_set_overall, which stores the level asked for.
        EXPECT_NEAR(record->overall, power_sum(expected), 1e-9);
        EXPECT_EQ(signal_record_type(record.get()), signal_tag_PURETONE());
    }
}

TEST_F(SignalRecord, ReloadedSpectraGiveTheirOwnOverallLevel) {
    // The same spectrum read from the first tables, from tables 6 dB louder
    // at 1000 Hz, and from the first again: each reports its table's power sum.
    std::vector<Table> louder = signal_tables();
    for (Table& t : louder) {
        if (t.name == "LTASS_Adult_Loud") t.elements.back().second += 6.0;
    }
    const Pairs first = ltass_levels("Adult", "Loud");
    // This must repeat the change made to the table, 6 dB on the last element, or the expected sum
    // no longer belongs to the loaded data.
    Pairs second = first;
    second.back().second += 6.0;
    // A new record for each reading means that a stale sum could only come from outside the
    // record, such as one remembered from the tables loaded before.
    auto overall_now = [] {
        Signal_Record_Ptr record(signal_record_create(signal_tag_PURETONE()));
        EXPECT_EQ(signal_record_load_speech(record.get(), 240, speech_level_tag_Loud()), STATUS_OK);
        return record->overall;
    };
    EXPECT_NEAR(overall_now(), power_sum(first), 1e-9);
    ASSERT_TRUE(load_tables(louder));
    EXPECT_NEAR(overall_now(), power_sum(second), 1e-9);
    // The second reading from unchanged tables must agree with the first, so a result that is
    // reused is checked as well as one that is worked out anew.
    EXPECT_NEAR(overall_now(), power_sum(second), 1e-9);
    ASSERT_TRUE(load_tables(signal_tables()));
    EXPECT_NEAR(overall_now(), power_sum(first), 1e-9);
}

// The record first gets a spectrum and an overall level of 60, then loses its tables. A failed
// load must clear the spectrum but keep the 60, and 65, though inside a speech band, must fail
// without replacing it.
TEST_F(SignalRecord, MissingTablesLeaveNoLevels) {
    Signal_Record_Ptr record(signal_record_create(signal_tag_SPEECH()));
    ASSERT_EQ(signal_record_set_overall(record.get(), 240, 60.0), STATUS_OK);
    unload_store();
    EXPECT_EQ(signal_record_load_speech(record.get(), 240, speech_level_tag_Loud()),
              STATUS_NOT_POSSIBLE);
    EXPECT_EQ(signal_record_levels(record.get()), nullptr);
    EXPECT_EQ(record->overall, 60.0);
    EXPECT_EQ(signal_record_set_overall(record.get(), 240, 65.0), STATUS_NOT_POSSIBLE);
    EXPECT_EQ(record->overall, 60.0);
    EXPECT_EQ(signal_record_sound_field(record.get()), nullptr);
}

// No fixture is needed, since the mapping reads no tables. Note that 72 means Own_Voice here,
// whereas an overall level of 72 given to signal_record_set_overall selects Raised.
TEST(SignalTags, PublicValuesMapToTags) {
    const std::pair<std::uint32_t, Tag> levels[] = {
        {52, speech_level_tag_Soft()},   {55, speech_level_tag_Soft()},
        {0, speech_level_tag_Soft()},    {60, speech_level_tag_Conversation()},
        {65, speech_level_tag_Raised()}, {72, speech_level_tag_Own_Voice()},
        {74, speech_level_tag_Loud()},   {83, speech_level_tag_Shout()},
    };
    for (const auto& c : levels) EXPECT_EQ(speech_level_tag(c.first), c.second) << c.first;
    // Types other than 0, 1 and 2 fall back to speech. 0xFFFFFFFF is what -1 becomes when
    // converted to this unsigned type.
    const std::pair<std::uint32_t, Tag> types[] = {
        {0, signal_tag_SPEECH()}, {1, signal_tag_PURETONE()},         {2, signal_tag_COMPOSITE()},
        {7, signal_tag_SPEECH()}, {0xFFFFFFFFu, signal_tag_SPEECH()},
    };
    for (const auto& c : types) EXPECT_EQ(signal_type_tag(c.first), c.second) << c.first;
    EXPECT_STREQ(tag_name(speech_level_tag_Own_Voice()), "Own_Voice");
}

TEST_F(SignalRecord, SetLevelsTakesACopyAndItsPowerSum) {
    Signal_Record_Ptr record(signal_record_create(signal_tag_COMPOSITE()));
    // The loud 750 Hz level shows that the power sum leaves that frequency out: two levels of 60
    // give 60 + 10 log10(2), about 63.01, while counting the 90 would give just over 90. It still
    // has to be kept in the stored list.
    const Pairs levels = {{500, 60.0}, {750, 90.0}, {1000, 60.0}};
    Level_List_Ptr list = make_list(levels);
    EXPECT_EQ(signal_record_set_levels(nullptr, list.get()), STATUS_MISSING);
    EXPECT_EQ(signal_record_set_levels(record.get(), nullptr), STATUS_MISSING);
    ASSERT_EQ(signal_record_set_levels(record.get(), list.get()), STATUS_OK);
    // Changing the caller's list afterwards must not reach the record, which proves that the
    // levels were copied.
    level_list_set(list.get(), 500, 10.0);
    EXPECT_EQ(pairs_of(signal_record_levels(record.get())), levels);
    EXPECT_NEAR(record->overall, 60.0 + 10.0 * std::log10(2.0), 1e-9);

    EXPECT_EQ(signal_record_overall(nullptr, nullptr), STATUS_MISSING);
    Signal_Record_Ptr empty(signal_record_create(signal_tag_SPEECH()));
    // A record without a level is reported before the output pointer is used, so a null pointer
    // does no harm here.
    EXPECT_EQ(signal_record_overall(empty.get(), nullptr), STATUS_NOT_POSSIBLE);
}

TEST_F(SignalRecord, SoundFieldAndRealEarViews) {
    Signal_Record_Ptr record(signal_record_create(signal_tag_SPEECH()));
    EXPECT_EQ(signal_record_sound_field(record.get()), nullptr);
    EXPECT_EQ(signal_record_real_ear(record.get()), nullptr);
    const Pairs levels = {{250, 50.0}, {500, 52.0}, {1000, 54.0}, {8000, 40.0}};
    Level_List_Ptr list = make_list(levels);
    ASSERT_EQ(signal_record_set_levels(record.get(), list.get()), STATUS_OK);

    Unit_Level_List_Ptr sf(signal_record_sound_field(record.get()));
    ASSERT_TRUE(sf);
    EXPECT_EQ(sf->unit, unit_tag_SF());
    EXPECT_EQ(pairs_of(sf->list), levels);

    // The open-ear table adds 2 dB at 500 Hz (52 to 54) and 3.5 dB at 1000 Hz (54 to 57.5).
    Unit_Level_List_Ptr ear(signal_record_real_ear(record.get()));
    ASSERT_TRUE(ear);
    EXPECT_EQ(ear->unit, unit_tag_reSPL());
    // Frequencies the open-ear table lacks keep their sound-field level.
    EXPECT_EQ(pairs_of(ear->list), (Pairs{{250, 50.0}, {500, 54.0}, {1000, 57.5}, {8000, 40.0}}));

    // The real-ear view reads its table at the time of the call, so without the store it gives
    // null although the record still has its levels.
    unload_store();
    EXPECT_EQ(signal_record_real_ear(record.get()), nullptr);
}

TEST_F(SignalRecord, CopyIsDeepAndFailsCleanly) {
    Signal_Record_Ptr record(signal_record_create(signal_tag_PURETONE()));
    ASSERT_EQ(signal_record_set_overall(record.get(), 240, 62.0), STATUS_OK);
    EXPECT_EQ(signal_record_copy(nullptr), nullptr);
    EXPECT_EQ(signal_record_type(nullptr), nullptr);
    signal_record_free(nullptr);

    const long needed =
        count_allocations([&] { signal_record_free(signal_record_copy(record.get())); });
    // The copy holds a spectrum of the grid inside its own record: one allocation.
    EXPECT_EQ(needed, 1);
    // Failing at each allocation that a successful copy makes must give null, not a record that
    // lacks its levels.
    for (long n = 0; n < needed; ++n) {
        FailAfter fail(n);
        EXPECT_EQ(signal_record_copy(record.get()), nullptr) << n;
    }
    // Levels past the record's inline room need storage of their own, and
    // the copy fails cleanly when that cannot be had too.
    Level_List_Ptr wide(level_list_create());
    // This makes 30 frequencies, 100 to 390 in steps of 10, more than fit inside the record.
    for (std::uint16_t f = 100; f < 100 + 30 * 10; f += 10) level_list_set(wide.get(), f, 50.0);
    Signal_Record_Ptr wide_record(signal_record_create(signal_tag_COMPOSITE()));
    ASSERT_EQ(signal_record_set_levels(wide_record.get(), wide.get()), STATUS_OK);
    const long wide_needed =
        count_allocations([&] { signal_record_free(signal_record_copy(wide_record.get())); });
    EXPECT_EQ(wide_needed, 2);
    // With n = 1 the first allocation succeeds and the second fails, so the copy has to give up an
    // object it has already begun.
    for (long n = 0; n < wide_needed; ++n) {
        FailAfter fail(n);
        EXPECT_EQ(signal_record_copy(wide_record.get()), nullptr) << n;
    }
    Signal_Record_Ptr wide_copy(signal_record_copy(wide_record.get()));
    ASSERT_TRUE(wide_copy);
    EXPECT_EQ(level_list_count(wide_copy->levels), 30u);
    Signal_Record_Ptr copy(signal_record_copy(record.get()));
    ASSERT_TRUE(copy);
    // Raising the source by 1 dB must not show in the copy, which stays at the shift 62 - 60 = 2.
    level_list_add_offset(record->levels, 1.0);
    EXPECT_EQ(copy->type, signal_tag_PURETONE());
    EXPECT_EQ(copy->overall, 62.0);
    EXPECT_EQ(pairs_of(copy->levels), shifted(ltass_levels("Adult", "Conversation"), 2.0));
}

TEST_F(SignalRecord, AssignInPlaceWithoutAllocatingOrNotAtAll) {
    Signal_Record_Ptr record(signal_record_create(signal_tag_PURETONE()));
    ASSERT_EQ(signal_record_set_overall(record.get(), 240, 62.0), STATUS_OK);
    // The target starts with another type and a single level, so anything left over from it would
    // show after the assignment.
    Signal_Record_Ptr target(signal_record_create(signal_tag_COMPOSITE()));
    Level_List_Ptr few(level_list_create());
    level_list_set(few.get(), 1000, 40.0);
    ASSERT_EQ(signal_record_set_levels(target.get(), few.get()), STATUS_OK);

    // A spectrum of the grid fits inside the record: written over it with no
    // allocation, the levels made apart from the source's.
    const long needed =
        count_allocations([&] { EXPECT_TRUE(signal_record_assign(target.get(), record.get())); });
    EXPECT_EQ(needed, 0);
    level_list_add_offset(record->levels, 1.0);
    EXPECT_EQ(target->type, signal_tag_PURETONE());
    EXPECT_EQ(target->overall, 62.0);
    EXPECT_EQ(pairs_of(target->levels), shifted(ltass_levels("Adult", "Conversation"), 2.0));

    // A source without levels leaves none; one past the inline room, the
    // same record or none changes nothing.
    Signal_Record_Ptr bare(signal_record_create(signal_tag_SPEECH()));
    // A separate copy takes the assignment from the bare record, which keeps the target intact for
    // the refusals checked below.
    Signal_Record_Ptr held(signal_record_copy(target.get()));
    ASSERT_TRUE(signal_record_assign(held.get(), bare.get()));
    EXPECT_EQ(held->type, signal_tag_SPEECH());
    EXPECT_EQ(held->levels, nullptr);
    EXPECT_EQ(held->overall, ENGINE_NO_LEVEL);
    Level_List_Ptr wide(level_list_create());
    for (std::uint16_t f = 100; f < 100 + 30 * 10; f += 10) level_list_set(wide.get(), f, 50.0);
    Signal_Record_Ptr wide_record(signal_record_create(signal_tag_COMPOSITE()));
    ASSERT_EQ(signal_record_set_levels(wide_record.get(), wide.get()), STATUS_OK);
    // False means that nothing was written, so a caller must check the result. The type and levels
    // compared afterwards show that the wide source left neither its COMPOSITE tag nor part of its
    // list behind.
    EXPECT_FALSE(signal_record_assign(target.get(), wide_record.get()));
    EXPECT_FALSE(signal_record_assign(target.get(), target.get()));
    EXPECT_FALSE(signal_record_assign(target.get(), nullptr));
    EXPECT_FALSE(signal_record_assign(nullptr, record.get()));
    EXPECT_EQ(target->type, signal_tag_PURETONE());
    EXPECT_EQ(pairs_of(target->levels), shifted(ltass_levels("Adult", "Conversation"), 2.0));
}

// The same record serves all the rounds, so a failed load must also clear what an earlier
// successful round left. A load that succeeds must give the whole spectrum, shifted by 66 - 60 =
// 6.
TEST_F(SignalRecord, AllocationFailureWhileLoadingLeavesNoLevels) {
    Signal_Record_Ptr record(signal_record_create(signal_tag_SPEECH()));
    for (long n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        {
            // The inner block ends the forced failure before the spectra are built and compared
            // below.
            FailAfter fail(n);
            const Status status = signal_record_set_overall(record.get(), 240, 66.0);
            if (status != STATUS_OK) {
                EXPECT_EQ(signal_record_levels(record.get()), nullptr);
                continue;
            }
        }
        EXPECT_EQ(pairs_of(signal_record_levels(record.get())),
                  shifted(ltass_levels("Adult", "Conversation"), 6.0));
    }
}

}  // namespace
