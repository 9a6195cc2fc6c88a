// Vent records, the usable correction list, the vent effect and the public
// Venting_Correction.
#include <gtest/gtest.h>
#include <tarvik/venting_correction.h>

#include "hearing_aid/records.h"
#include "hearing_aid/vent_record.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"

using namespace kelvra;
using namespace kelvra_test;
using Tarvik::element;
using Tarvik::Venting_Correction;

namespace {

// 1mm reaches 1000 Hz, 2mm goes beyond it; there is no 3.5mm table.
const std::vector<kelvra_test::Table> k_tables = {
    {"Venting_Correction_1mm", {{200, -2.0}, {500, -1.0}, {1000, 0.0}}},
    {"Venting_Correction_2mm", {{200, -8.0}, {400, -6.0}, {800, -2.0}, {1000, 0.0}, {2000, 1.0}}},
};

// The grid frequencies that survive the cut; 1000 Hz itself is already excluded.
const std::vector<std::uint16_t> k_below_1000 = {200, 250, 315, 400, 500, 630, 750, 800};

class Vent : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(load_tables(k_tables)); }
    void TearDown() override { unload_store(); }
};

// Lists the frequencies in stored order, so a comparison checks the order and the count as well as
// the values.
std::vector<std::uint16_t> frequencies_of(const Tarvik::Container& c) {
    std::vector<std::uint16_t> out;
    for (int i = 0; i < c.size(); ++i) out.push_back(c[i].frequency);
    return out;
}

// 0 and 6 lie just outside the valid sizes on either side, and -1 checks that a negative size is
// not used as an index.
TEST(VentSizeTag, MapsOneToFiveAndNothingElse) {
    const struct {
        std::int32_t size;
        Tag tag;
    } cases[] = {{0, nullptr},          {1, vent_tag_1mm()},    {2, vent_tag_2mm()},
                 {3, vent_tag_3_5mm()}, {4, vent_tag_custom()}, {5, vent_tag_open()},
                 {6, nullptr},          {-1, nullptr}};
    for (const auto& c : cases) EXPECT_EQ(vent_size_tag(c.size), c.tag) << c.size;
    EXPECT_STREQ(tag_name(vent_tag_3_5mm()), "3.5mm");
    EXPECT_STREQ(tag_name(vent_tag_open()), "OPEN");
}

// A size with a table starts with that table's levels. Open and custom have no table by nature, so
// they give a valid record whose correction is unset until the caller supplies one. A standard
// size whose table is absent gives no record at all.
TEST_F(Vent, RecordTakesTheSizeTableOrNone) {
    Vent_Record_Ptr one(vent_record_create(vent_tag_1mm()));
    ASSERT_TRUE(one);
    EXPECT_TRUE(levels_are(one->correction.get(), {{200, -2.0}, {500, -1.0}, {1000, 0.0}}));
    EXPECT_FALSE(Vent_Record_Ptr(vent_record_create(vent_tag_3_5mm())));  // no table
    EXPECT_FALSE(Vent_Record_Ptr(vent_record_create(nullptr)));
    for (Tag tag : {vent_tag_open(), vent_tag_custom()}) {
        Vent_Record_Ptr record(vent_record_create(tag));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->correction.get(), nullptr);
        EXPECT_FALSE(Level_List_Ptr(vent_correction_list(record.get())));
    }
    Level_List_Ptr list = make_list({{500, -4.0}});
    EXPECT_EQ(vent_record_set_correction(nullptr, list.get()), STATUS_MISSING);
    // Neither of the two refused calls changes the record; the next one replaces the levels taken
    // from the 1 mm table.
    EXPECT_EQ(vent_record_set_correction(one.get(), nullptr), STATUS_MISSING);
    EXPECT_EQ(vent_record_set_correction(one.get(), list.get()), STATUS_OK);
    EXPECT_TRUE(levels_are(one->correction.get(), {{500, -4.0}}));
    vent_record_free(nullptr);
}

TEST_F(Vent, RecordOfTheCallersIsRemadeWithoutAllocating) {
    // A record on the stack that held a correction of its own is made anew
    // for each tag, taking no memory; a size without its table gives none.
    Vent_Record record{};
    Level_List_Ptr list = make_list({{500, -4.0}});
    ASSERT_TRUE(vent_record_init(&record, vent_tag_custom()));
    ASSERT_EQ(vent_record_set_correction(&record, list.get()), STATUS_OK);
    // Only the second initialisation is counted. It has to drop the custom list and take up the 2
    // mm table without asking for memory, which works because the table is read in place.
    const long needed =
        count_allocations([&] { EXPECT_TRUE(vent_record_init(&record, vent_tag_2mm())); });
    EXPECT_EQ(needed, 0);
    EXPECT_EQ(record.tag, vent_tag_2mm());
    EXPECT_TRUE(levels_are(record.correction.get(),
                           {{200, -8.0}, {400, -6.0}, {800, -2.0}, {1000, 0.0}, {2000, 1.0}}));
    // Going from a table size to open must also clear the correction, or the 2 mm levels would be
    // applied to an open vent.
    ASSERT_TRUE(vent_record_init(&record, vent_tag_open()));
    EXPECT_EQ(record.correction.get(), nullptr);
    EXPECT_FALSE(vent_record_init(&record, vent_tag_3_5mm()));
    EXPECT_FALSE(vent_record_init(&record, nullptr));
    EXPECT_FALSE(vent_record_init(nullptr, vent_tag_1mm()));
}

// The stored table is not used directly: it is first spread over the standard frequencies, then
// everything from 1000 Hz up is dropped. The five points of the 2 mm table thus become eight, and
// its entries at 1000 and 2000 Hz disappear.
TEST_F(Vent, CorrectionListIsInterpolatedAndCutBelow1000UnlessOpen) {
    Vent_Record_Ptr two(vent_record_create(vent_tag_2mm()));
    Level_List_Ptr list(vent_correction_list(two.get()));
    ASSERT_TRUE(list);
    std::vector<std::uint16_t> got;
    for (const auto& p : pairs_of(list.get())) got.push_back(p.first);
    EXPECT_EQ(got, k_below_1000);
    EXPECT_DOUBLE_EQ(level_at(list.get(), 200), -8.0);
    EXPECT_DOUBLE_EQ(level_at(list.get(), 400), -6.0);
    EXPECT_DOUBLE_EQ(level_at(list.get(), 800), -2.0);

    Vent_Record_Ptr open(vent_record_create(vent_tag_open()));
    Level_List_Ptr wide = make_list({{500, -3.0}, {2000, -1.0}});
    vent_record_set_correction(open.get(), wide.get());
    // An open vent keeps the full range. 1000 Hz lies halfway between 500 and 2000 Hz on a log
    // scale, so it gets (-3 + -1) / 2 = -2, and 8000 Hz holds the last level, -1.
    Level_List_Ptr all(vent_correction_list(open.get()));
    EXPECT_EQ(level_list_count(all.get()), 21u);
    EXPECT_DOUBLE_EQ(level_at(all.get(), 1000), -2.0);
    EXPECT_DOUBLE_EQ(level_at(all.get(), 8000), -1.0);

    // A single point cannot be interpolated and stays as it is.
    Vent_Record_Ptr custom(vent_record_create(vent_tag_custom()));
    Level_List_Ptr one = make_list({{630, -5.0}});
    vent_record_set_correction(custom.get(), one.get());
    EXPECT_TRUE(
        levels_are(Level_List_Ptr(vent_correction_list(custom.get())).get(), {{630, -5.0}}));
    // An empty correction counts as none: the result is null, not an empty list.
    Level_List_Ptr empty(level_list_create());
    vent_record_set_correction(custom.get(), empty.get());
    EXPECT_FALSE(Level_List_Ptr(vent_correction_list(custom.get())));
}

// Target 60 with correction -10, REUG 15 and band 40: the unaided level 55
// is the floor, so the effect is -5; a target of 70 keeps -10.
TEST_F(Vent, EffectNeverTakesTheOutputBelowTheUnaidedEarCanal) {
    // The 2000 Hz target has a REUG value but neither a band level nor a correction, so no effect
    // is expected there.
    Signal_Record_Ptr speech = make_signal(signal_tag_SPEECH(), {{250, 40.0}, {500, 40.0}}, 60.0);
    Target_Record_Ptr record =
        make_target({{250, 70.0}, {500, 60.0}, {2000, 80.0}}, {2, 2, 2}, speech.get());
    Vent_Record_Ptr vent(vent_record_create(vent_tag_custom()));
    Level_List_Ptr correction = make_list({{250, -10.0}, {500, -10.0}});
    vent_record_set_correction(vent.get(), correction.get());
    Typed_Record_Ptr reug = make_reug(azimuth_tag_0(), {{250, 15.0}, {500, 15.0}, {2000, 15.0}});

    Level_List_Ptr effect(vent_effect(record.get(), vent.get(), reug.get()));
    // At 250 Hz the vented output is 70 - 10 = 60, above the unaided 40 + 15 = 55, so the
    // correction stays whole. At 500 Hz it would be 60 - 10 = 50, so it is held at 55 and only 55
    // - 60 = -5 remains.
    EXPECT_TRUE(levels_are(effect.get(), {{250, -10.0}, {500, -5.0}}));

    // Other signals use their overall level as the band level.
    Signal_Record_Ptr tone = make_signal(signal_tag_PURETONE(), {}, 40.0);
    // The tone has no bands, so its overall 40 takes the place of the 40 dB bands above and the
    // same effects must come out.
    Target_Record_Ptr toned = make_target({{250, 70.0}, {500, 60.0}}, {2, 2}, tone.get());
    effect.reset(vent_effect(toned.get(), vent.get(), reug.get()));
    EXPECT_TRUE(levels_are(effect.get(), {{250, -10.0}, {500, -5.0}}));

    // No effect without a 0-degree REUG, a vent correction or signal data,
    // and that is no shortage.
    Typed_Record_Ptr side = make_reug(azimuth_tag_45(), {{250, 15.0}, {500, 15.0}});
    Signal_Record_Ptr silent = make_signal(signal_tag_PURETONE(), {}, ENGINE_NO_LEVEL);
    Target_Record_Ptr unheard = make_target({{500, 60.0}}, {2}, silent.get());
    Signal_Record_Ptr no_bands = make_signal(signal_tag_SPEECH(), {}, 60.0);
    Target_Record_Ptr bandless = make_target({{500, 60.0}}, {2}, no_bands.get());
    Vent_Record_Ptr open(vent_record_create(vent_tag_open()));
    const struct {
        const char* what;
        const Target_Record* record;
        const Vent_Record* vent;
        const Typed_Record* reug;
    } none[] = {{"REUG at 45 degrees", record.get(), vent.get(), side.get()},
                {"no vent", record.get(), nullptr, reug.get()},
                {"vent without correction", record.get(), open.get(), reug.get()},
                {"tone without level", unheard.get(), vent.get(), reug.get()},
                {"speech without bands", bandless.get(), vent.get(), reug.get()}};
    // Each case is asked in both forms. The short form can only return null, whereas the form with
    // an output pointer reports STATUS_OK, which marks an effect that does not apply.
    for (const auto& c : none) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Level_List_Ptr(vent_effect(c.record, c.vent, c.reug)));
        // Starting from a non-null pointer proves that the call writes the output. The sentinel
        // still owns its list, so overwriting the plain pointer leaks nothing.
        const Level_List_Ptr sentinel = make_list({{500, 1.0}});
        Level_List* found = sentinel.get();  // overwritten with none
        EXPECT_EQ(vent_effect(c.record, c.vent, c.reug, &found), STATUS_OK);
        EXPECT_EQ(found, nullptr);
    }
}

// Counts the allocations of one successful call, then repeats the call with each of them failing
// in turn, so every early exit is taken once. The leak check would show a partial result left
// behind.
TEST_F(Vent, EffectSurvivesAllocationFailure) {
    Signal_Record_Ptr speech = make_signal(signal_tag_SPEECH(), {{250, 40.0}, {500, 40.0}}, 60.0);
    Target_Record_Ptr record = make_target({{250, 70.0}, {500, 60.0}}, {2, 2}, speech.get());
    Vent_Record_Ptr vent(vent_record_create(vent_tag_1mm()));
    Typed_Record_Ptr reug = make_reug(azimuth_tag_0(), {{250, 15.0}, {500, 15.0}});
    const long needed = count_allocations(
        [&] { Level_List_Ptr(vent_effect(record.get(), vent.get(), reug.get())); });
    for (long n = 0; n < needed; ++n) {
        {
            // The inner block ends this guard before the second one is set, so both forms of the
            // call meet the failure at the same allocation.
            FailAfter fail(n);
            EXPECT_FALSE(Level_List_Ptr(vent_effect(record.get(), vent.get(), reug.get()))) << n;
        }
        // The shortage is told, not taken for an effect that is not available.
        FailAfter fail(n);
        Level_List* found = nullptr;
        EXPECT_EQ(vent_effect(record.get(), vent.get(), reug.get(), &found), STATUS_OUT_OF_MEMORY)
            << n;
        EXPECT_EQ(found, nullptr) << n;
    }
}

TEST_F(Vent, SetVentSizeLoadsTheTableForStandardSizesOnly) {
    Venting_Correction vent;
    EXPECT_EQ(vent.get_unit(), Tarvik::DataContainer::reSPL);
    EXPECT_EQ(vent.get_vent_size(), Venting_Correction::VENT_NONE);
    // A level the 2 mm table will not produce; its absence afterwards shows that loading replaces
    // the contents and does not merge into them.
    vent.insert(3000, 4.0);

    vent.set_vent_size(Venting_Correction::VENT_2MM);
    EXPECT_EQ(frequencies_of(vent), k_below_1000);
    EXPECT_DOUBLE_EQ(vent.level(400), -6.0);

    // No table, no record, or a size that selects no vent: only the size changes.
    const Venting_Correction::STD_Venting_Size keep[] = {
        Venting_Correction::VENT_3_5MM, Venting_Correction::VENT_OPEN,
        Venting_Correction::VENT_CUSTOM, Venting_Correction::VENT_NONE,
        static_cast<Venting_Correction::STD_Venting_Size>(9)};
    // The size and the levels can differ on purpose: after each of these calls the object reports
    // the new size but still holds the 2 mm levels loaded above.
    for (auto size : keep) {
        vent.set_vent_size(size);
        EXPECT_EQ(vent.get_vent_size(), size);
        EXPECT_EQ(frequencies_of(vent), k_below_1000) << size;
    }
    // Nothing was held before and open has no table, so the object starts empty.
    Venting_Correction open(Venting_Correction::VENT_OPEN);
    EXPECT_TRUE(open.empty());
    Venting_Correction one(Venting_Correction::VENT_1MM);
    // The 1 mm table has only 200, 500 and 1000 Hz, so most of these frequencies are interpolated.
    EXPECT_EQ(frequencies_of(one), k_below_1000);
    EXPECT_DOUBLE_EQ(one.level(500), -1.0);
}

TEST_F(Vent, ElementConstructorUsesTheCallersLevels) {
    // Two points are the least that can be interpolated, and 2000 Hz lies above the cut, so the
    // same levels show both the open and the cut result.
    const element levels[] = {{500, -3.0}, {2000, -1.0}};
    Venting_Correction open(levels, 2, Venting_Correction::VENT_OPEN);
    EXPECT_EQ(open.size(), 21);
    EXPECT_DOUBLE_EQ(open.level(1000), -2.0);
    EXPECT_EQ(open.get_unit(), Tarvik::DataContainer::reSPL);

    // The caller's levels stand in for the table, also for a table size.
    for (auto size : {Venting_Correction::VENT_CUSTOM, Venting_Correction::VENT_1MM}) {
        Venting_Correction vent(levels, 2, size);
        EXPECT_EQ(frequencies_of(vent), k_below_1000) << size;
        // -3 is the caller's level; the 1 mm table would have given -1 here.
        EXPECT_DOUBLE_EQ(vent.level(500), -3.0);
        EXPECT_EQ(vent.get_vent_size(), size);
    }
    // No vent, or no table to make the record: the levels stay as given.
    for (auto size : {Venting_Correction::VENT_NONE, Venting_Correction::VENT_3_5MM,
                      static_cast<Venting_Correction::STD_Venting_Size>(-2)}) {
        // Two frequencies coming back unchanged show that neither the interpolation nor the cut
        // took place, although 2000 Hz lies above it.
        Venting_Correction vent(levels, 2, size);
        EXPECT_EQ(frequencies_of(vent), (std::vector<std::uint16_t>{500, 2000})) << size;
    }
}

// Copy constructor, copy() and assignment must each carry the vent size along with the levels. The
// copies hold the 21 interpolated levels, not the two the source was built from.
TEST_F(Vent, CopiesCarryTheSize) {
    const element levels[] = {{500, -3.0}, {2000, -1.0}};
    Venting_Correction source(levels, 2, Venting_Correction::VENT_OPEN);
    Venting_Correction built(source);
    // copy() returns a new object that the caller must delete, hence the owning pointer.
    std::unique_ptr<Venting_Correction> copied(source.copy());
    Venting_Correction assigned;
    assigned = source;
    for (const Venting_Correction* v : {&built, copied.get(), &assigned}) {
        EXPECT_EQ(v->get_vent_size(), Venting_Correction::VENT_OPEN);
        EXPECT_EQ(v->size(), 21);
        EXPECT_DOUBLE_EQ(v->level(2000), -1.0);
    }
    // Erasing from one copy must leave the source alone, which shows that the levels are not
    // shared.
    assigned.erase(2000);
    EXPECT_DOUBLE_EQ(source.level(2000), -1.0);
}

}  // namespace
