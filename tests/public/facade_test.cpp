// The fitting class's boundary: enumeration codes, units, and containers to
// engine lists and back through the caller's virtual slots.
#include "public/facade.h"

#include <gtest/gtest.h>
#include <tarvik/exceptions.h>
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "transforms/typed_record.h"

namespace {

using Tarvik::DataContainer;
using Tarvik::element;
using Code = Tarvik::Exception::io::Codes;

// The code of the Exception::io that `fn` throws, or -1 when it throws none.
int code_of(const std::function<void()>& fn) {
    // An exception of another type is not caught here and fails the calling test.
    try {
        fn();
    } catch (const Tarvik::Exception::io& e) {
        // Building a fresh exception from the same code with no detail gives the bare table text,
        // so each use of this helper also checks that the facade added no detail of its own.
        EXPECT_STREQ(e.what(), Tarvik::Exception::io(e.code(), nullptr).what());
        return e.code();
    }
    return -1;
}

// Each row gives the last accepted value. Everything from 0 up to it must convert to an engine
// value of the same number, and anything outside must throw the row's own code, so a check that
// throws a neighbour's code fails too.
TEST(Facade, EachEnumerationAcceptsItsRangeAndThrowsItsCode) {
    struct Case {
        const char* name;
        int highest;
        Code code;
        std::function<std::uint32_t(int)> check;
    };
    // The checks return different engine types. Reducing each result to a 32-bit number lets all
    // the rows share one function signature and one loop.
    const Case cases[] = {
        {"transducer", 8, Code::INVALID_TRANSDUCER_STYLE,
         [](int v) {
             return static_cast<std::uint32_t>(
                 kelvra::value_of(kelvra::check_transducer(Tarvik::Transducer_Type(v))));
         }},
        {"transform type", 3, Code::INVALID_TRANSFORM_TYPE,
         [](int v) {
             return static_cast<std::uint32_t>(kelvra::value_of(
                 kelvra::check_transform_type(Tarvik::Acoustic_Transform_Type(v))));
         }},
        {"procedure", 7, Code::INVALID_METHOD,
         [](int v) {
             return static_cast<std::uint32_t>(kelvra::value_of(
                 kelvra::check_procedure(Tarvik::Acoustic_Transform_Procedures(v))));
         }},
        {"style", 7, Code::INVALID_HEARING_AID_STYLE,
         [](int v) {
             return static_cast<std::uint32_t>(
                 kelvra::value_of(kelvra::check_style(Tarvik::Hearing_Aid_Style(v))));
         }},
        {"format", 4, Code::INVALID_OUTPUT_FORMAT,
         [](int v) {
             return static_cast<std::uint32_t>(
                 kelvra::value_of(kelvra::check_format(Tarvik::Verification_Format(v))));
         }},
        {"program", 1, Code::INVALID_PROGRAM_SELECTION,
         [](int v) {
             return static_cast<std::uint32_t>(
                 kelvra::value_of(kelvra::check_program(Tarvik::Program_Type(v))));
         }},
        {"client", 1, Code::UNSUPPORTED_CLIENT,
         [](int v) {
             return static_cast<std::uint32_t>(
                 kelvra::value_of(kelvra::check_client(Tarvik::Client_Type(v))));
         }},
        {"circuit", 1, Code::INVALID_CIRCUIT,
         [](int v) {
             return static_cast<std::uint32_t>(
                 kelvra::value_of(kelvra::check_circuit(Tarvik::Circuit_Type(v))));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int v = 0; v <= c.highest; ++v) EXPECT_EQ(c.check(v), static_cast<std::uint32_t>(v));
        // The probes are the first value past the range, a negative one and a very large one. For
        // the transducer row they are 9, -1 and 1073741824. The negative probe catches a check
        // that compares only with the upper end.
        for (int v : {c.highest + 1, -1, 1 << 30}) {
            EXPECT_EQ(code_of([&] { c.check(v); }), c.code) << v;
        }
    }
}

// Unlike the enumerations above, an unknown value here does not throw: 0, 2, -1 and 100 all become
// MONAURAL.
TEST(Facade, BinauralIsOneOnlyForOne) {
    for (int v : {0, 2, -1, 100})
        EXPECT_EQ(kelvra::engine_binaural(Tarvik::Binaural_Type(v)),
                  kelvra::Binaural_Type::MONAURAL);
    EXPECT_EQ(kelvra::engine_binaural(Tarvik::BINAURAL), kelvra::Binaural_Type::BINAURAL);
}

TEST(Facade, UnitsMapToTagsAndBack) {
    // The order follows the numbers of DataContainer::Units, since the loop uses v both as the
    // unit and as the index. The round trip then shows that no two units share a tag.
    const kelvra::Tag tags[] = {kelvra::unit_tag_NONE(),  kelvra::unit_tag_HL(),
                                kelvra::unit_tag_reSPL(), kelvra::unit_tag_SF(),
                                kelvra::unit_tag_nHL(),   kelvra::unit_tag_eHL()};
    for (int v = 0; v <= 5; ++v) {
        const auto units = static_cast<DataContainer::Units>(v);
        EXPECT_EQ(kelvra::units_to_tag(units), tags[v]);
        EXPECT_EQ(kelvra::tag_to_units(tags[v]), units);
    }
    EXPECT_EQ(code_of([] { kelvra::units_to_tag(static_cast<DataContainer::Units>(6)); }),
              Code::INVALID_UNIT);
    // A tag of another set with the same name is not the unit HL.
    EXPECT_EQ(code_of([] { kelvra::tag_to_units(kelvra::type_tag_HL()); }), Code::INVALID_UNIT);
    // A null tag is reported as an invalid unit, the same way as an unknown one.
    EXPECT_EQ(code_of([] { kelvra::tag_to_units(nullptr); }), Code::INVALID_UNIT);
}

TEST(Facade, ContainerToUnitListCopiesLevelsAndUnit) {
    const element e[] = {{1000, 50.0}, {500, 40.0}};
    DataContainer container(e, 2, DataContainer::nHL);
    kelvra::Unit_Level_List_Ptr list(kelvra::container_to_unit_list(&container));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->unit, kelvra::unit_tag_nHL());
    ASSERT_EQ(kelvra::level_list_count(list->list), 2u);
    // Changing the container after the conversion must not reach the list: 500 Hz still reads 40.0
    // there, not 10.0.
    container.insert(500, 10.0);  // the list is a copy
    double level = 0.0;
    kelvra::level_list_get(list->list, 500, &level);
    EXPECT_EQ(level, 40.0);
}

// Unit 6 throws; an empty container is never converted, whatever its unit or
// overall level, and a null one neither.
TEST(Facade, ContainerToUnitListRejectsUnitSixOnlyWhenThereAreLevels) {
    const element e[] = {{1000, 50.0}};
    const auto six = static_cast<DataContainer::Units>(6);
    // Unit 6 is one past the last valid unit. Only the first container holds a level. The third
    // has an overall level but no per-frequency ones, so it counts as empty and its unit raises no
    // error.
    DataContainer with_levels(e, 1, six);
    DataContainer empty(six);
    DataContainer overall_only(70.0, six);
    EXPECT_EQ(code_of([&] { kelvra::container_to_unit_list(&with_levels); }), Code::INVALID_UNIT);
    EXPECT_EQ(kelvra::container_to_unit_list(&empty), nullptr);
    EXPECT_EQ(kelvra::container_to_unit_list(&overall_only), nullptr);
    EXPECT_EQ(kelvra::container_to_unit_list(nullptr), nullptr);
}

TEST(Facade, ContainerToUnitListReadsAnInputSignalsLevels) {
    const element e[] = {{500, 55.0}, {1000, 60.0}};
    Tarvik::Input_Signal signal(e, 2, Tarvik::SPEECH);
    kelvra::Unit_Level_List_Ptr list(kelvra::container_to_unit_list(&signal));
    ASSERT_TRUE(list);
    // No unit was passed to the signal's constructor; SF is what the signal itself reports.
    EXPECT_EQ(list->unit, kelvra::unit_tag_SF());
    double level = 0.0;
    ASSERT_EQ(kelvra::level_list_get(list->list, 1000, &level), kelvra::STATUS_OK);
    EXPECT_EQ(level, 60.0);
}

TEST(Facade, ContainerToUnitListGivesNoneWhenMemoryRunsOut) {
    const element e[] = {{1000, 50.0}};
    DataContainer container(e, 1, DataContainer::HL);
    // The failure is armed after the container is built, so it hits the first allocation of the
    // conversion. The result must be a null list and not an exception.
    kelvra_test::FailAfter fail(0);
    EXPECT_EQ(kelvra::container_to_unit_list(&container), nullptr);
}

// A caller's container that logs the calls the facade makes through its slots.
class Logging_Container : public DataContainer {
  public:
    using DataContainer::DataContainer;
    // Mutable because the const overrides, get_unit and size, have to log as well.
    mutable std::vector<std::string> calls;
    // Each logging override records the call and then, apart from get_unit, hands it to the base
    // class, so the container keeps working and its contents can be checked next to the log.
    void clear() override {
        calls.push_back("clear");
        DataContainer::clear();
    }
    void insert(unsigned short f, double level) override {
        calls.push_back("insert " + std::to_string(f));
        DataContainer::insert(f, level);
    }
    void set_unit(Units unit) override {
        calls.push_back("set_unit " + std::to_string(unit));
        DataContainer::set_unit(unit);
    }
    Units get_unit() const override {
        calls.push_back("get_unit");
        // A fixed answer that differs from the stored unit shows whether a reader went through the
        // virtual slot or around it.
        return HL;  // overrides the stored unit
    }
    int size() const override {
        calls.push_back("size");
        return DataContainer::size();
    }
};

TEST(Facade, WritesAndReadsThroughTheCallersVirtualSlots) {
    Logging_Container out(70.0, DataContainer::SF);
    out.insert(250, 1.0);
    // The setup insert was logged too, so the log is emptied before the call under test.
    out.calls.clear();
    kelvra::Level_List_Ptr list(kelvra::level_list_create());
    kelvra::level_list_set(list.get(), 2000, 60.0);
    kelvra::level_list_set(list.get(), 500, 40.0);
    kelvra::copy_to_container(list.get(), &out);
    // The whole log is compared, so a stray set_unit, get_unit or size call would fail as well.
    // The list was filled with 2000 Hz first, yet the inserts come in ascending frequency.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"clear", "insert 500", "insert 2000"}));
    EXPECT_EQ(out.size(), 2);
    EXPECT_EQ(out.DataContainer::get_unit(), DataContainer::SF);  // unit untouched
    // The clear dropped the explicit 70 dB, so the overall level is now the power sum of 60 and 40
    // dB. The weaker level adds a hundredth of the power: 60 + 10 log10(1.01), about 60.04 dB.
    EXPECT_NEAR(out.overall_level(), 60.0 + 10 * std::log10(1.0 + 0.01), 1e-9);

    out.calls.clear();
    kelvra::Unit_Level_List_Ptr back(kelvra::container_to_unit_list(&out));
    ASSERT_TRUE(back);
    // The container stores SF, but its override answers HL. Getting HL proves that the conversion
    // asked through the virtual slot.
    EXPECT_EQ(back->unit, kelvra::unit_tag_HL());
    // The size is asked before anything else, which is how an empty container can be turned away
    // without looking at its unit.
    EXPECT_EQ(out.calls.front(), "size");

    // A null list still clears the container, so old levels cannot pass for a new result.
    kelvra::copy_to_container(static_cast<const kelvra::Level_List*>(nullptr), &out);
    EXPECT_EQ(out.size(), 0);
    EXPECT_EQ(out.overall_level(), Tarvik::CONTAINER_NO_LEVEL);
}

// A container of the library's own type is filled in one pass; it must hold
// what a caller's container that takes each insert holds: non-finite levels
// and the no-level value left out, a longer list than the inline storage, a
// container that held a few levels or grew before, and an explicit overall
// level cleared. The slots past its levels are zero bytes, as in every list.
TEST(Facade, OwnContainersHoldWhatInsertingEachLevelGives) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<element>> cases = {
        {{250, 10.0}, {500, NAN}, {1000, Tarvik::CONTAINER_NO_LEVEL}, {2000, -inf}, {4000, 40.5}},
        {},
        [] {
            std::vector<element> many;
            for (unsigned short f = 100; f <= 3000; f += 100) many.push_back({f, f / 9.0});
            return many;
        }(),
        // Levels left out after a run of good ones, at even and odd places.
        [inf] {
            // The grid has 21 places, 100 to 2100 Hz. Places 5, 10 and 20 are left out, while the
            // negative zero at place 13 is an ordinary level, which leaves 18.
            std::vector<element> grid;
            for (unsigned short f = 100; f <= 2100; f += 100) grid.push_back({f, f / 7.0});
            grid[5].level = NAN;
            grid[10].level = inf;
            grid[13].level = -0.0;
            grid[20].level = Tarvik::CONTAINER_NO_LEVEL;
            return grid;
        }(),
    };
    // Expected counts per case. The first keeps only 250 and 4000 Hz, the third all 30 of its
    // levels.
    const std::vector<int> stored = {2, 0, 30, 18};
    for (unsigned short held_before : {0, 3, 40}) {
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const std::vector<element>& levels = cases[c];
            SCOPED_TRACE(testing::Message() << held_before << " held, case " << c);
            kelvra::Level_List_Ptr list(kelvra::level_list_create());
            for (const element& e : levels)
                kelvra::level_list_set(list.get(), e.frequency, e.level);
            DataContainer own(72.0, DataContainer::SF);
            Logging_Container each(72.0, DataContainer::SF);
            // The earlier frequencies, 1 to 40 Hz, lie below every frequency in the cases, so a
            // level that survives the refill shows up as an extra entry and is not hidden by an
            // overwrite.
            for (unsigned short f = 1; f <= held_before; ++f) {
                own.insert(f, 1.0);
                each.insert(f, 1.0);
            }
            // The same call takes both containers. The first has exactly the library's type, the
            // second a derived one whose overrides must each be called.
            kelvra::copy_to_container(list.get(), &own);
            kelvra::copy_to_container(list.get(), &each);
            ASSERT_EQ(own.size(), each.size());
            for (int i = 0; i < own.size(); ++i) {
                EXPECT_EQ(own[i].frequency, each[i].frequency);
                EXPECT_EQ(own[i].level, each[i].level);
            }
            // Comparing the two containers would miss a mistake made in both, so the count is also
            // checked against a fixed number.
            EXPECT_EQ(own.size(), stored[c]);
            const double overall = own.overall_level();
            const double expected = each.overall_level();
            // A NaN never equals itself, so two NaN results have to be accepted explicitly.
            EXPECT_TRUE(overall == expected || (std::isnan(overall) && std::isnan(expected)));
            EXPECT_EQ(own.get_unit(), DataContainer::SF);
            // A container may have no list at all, and then there are no slots to inspect.
            const auto* held = static_cast<const kelvra::Level_List*>(own.get_object());
            if (held != nullptr) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(held->elements);
                // The scan starts at the first byte after the used elements and ends at the
                // capacity, so values left from a longer earlier content are found.
                for (std::size_t i = held->count * sizeof(kelvra::Element);
                     i < held->capacity * sizeof(kelvra::Element); ++i) {
                    ASSERT_EQ(bytes[i], 0) << "byte " << i;
                }
            }
        }
    }
}

// A false return tells the caller that there is no container to fill. Otherwise the container is
// emptied first and the unit set after it; the form without a unit leaves the old unit alone.
TEST(Facade, ReportOpenSkipsNullClearsAndSetsTheUnit) {
    EXPECT_FALSE(kelvra::report_open(nullptr));
    EXPECT_FALSE(kelvra::report_open(nullptr, DataContainer::HL));
    Logging_Container out(65.0, DataContainer::SF);
    out.insert(1000, 50.0);
    out.calls.clear();
    EXPECT_TRUE(kelvra::report_open(&out, DataContainer::reSPL));
    // The 2 is the number of reSPL among the units.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"clear", "set_unit 2"}));
    EXPECT_EQ(out.size(), 0);
    EXPECT_EQ(out.overall_level(), Tarvik::CONTAINER_NO_LEVEL);
    out.calls.clear();
    EXPECT_TRUE(kelvra::report_open(&out));
    EXPECT_EQ(out.calls, (std::vector<std::string>{"clear"}));
}

}  // namespace
