#include "public/facade.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "public/container_levels.h"

namespace kelvra {
namespace {

using Tarvik::DataContainer;
using Tarvik::Exception::io;

// The value as an unsigned number, so negative values are out of range.
// The engine value of a caller's enumeration value; outside 0 to the
// engine's LAST it throws `code`.
template <class Engine, class Enum>
Engine checked(Enum value, io::Codes code) {
    const auto number = static_cast<std::uint32_t>(static_cast<int>(value));
    if (number > static_cast<std::uint32_t>(kelvra::value_of(Engine::LAST))) throw_io(code);
    return static_cast<Engine>(number);
}

// A level a report stores: a computation that overflowed has no level there,
// and the no-level value would erase rather than store.
struct Stored_As_Is {
    bool operator()(double level) const {
        return std::isfinite(level) && level != Tarvik::CONTAINER_NO_LEVEL;
    }
};

// How many leading elements hold a level that `keep` lets through.
template <class Keep>
std::uint32_t leading_kept(const Element* elements, std::uint32_t count, Keep keep) {
    std::uint32_t i = 0;
    while (i < count && keep(elements[i].level)) ++i;
    return i;
}

// The same for the levels a report stores, two levels at a time where the
// processor has SSE2 (every report copies its list, so this is the check
// every report level goes through).
std::uint32_t leading_kept(const Element* elements, std::uint32_t count, Stored_As_Is keep) {
    std::uint32_t i = 0;
#if defined(__SSE2__)
    {
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
        const __m128d none = _mm_set1_pd(Tarvik::CONTAINER_NO_LEVEL);
        for (; i + 2 <= count; i += 2) {
            const __m128d v = _mm_loadh_pd(_mm_load_sd(&elements[i].level), &elements[i + 1].level);
            // Finite: a magnitude of at most the largest double (NaN compares false).
            const __m128d finite = _mm_cmple_pd(_mm_and_pd(v, magnitude), largest);
            const __m128d other = _mm_cmpneq_pd(v, none);
            if (_mm_movemask_pd(_mm_and_pd(finite, other)) != 3) break;
        }
    }
#endif
    while (i < count && keep(elements[i].level)) ++i;
    return i;
}

// The level list a container holds (null when it has none).
struct Container_List : Tarvik::Container {
    static Level_List* of(Tarvik::Container* container) {
        return static_cast<Level_List*>(container->*(&Container_List::m_list));
    }
};

// A data container's explicit overall level.
struct Container_Overall : DataContainer {
    static double& of(DataContainer* container) {
        return container->*(&Container_Overall::m_overallLevel);
    }
};

// What inserting a level does to a container filled in ascending order:
// the no-level value erases, so it is not stored.
struct Not_The_No_Level {
    bool operator()(double level) const { return level != Tarvik::CONTAINER_NO_LEVEL; }
};

// Every level, for a caller that changes them in place afterwards.
struct Any_Level {
    bool operator()(double /*level*/) const { return true; }
};

// A container of exactly this library's type takes the levels `keep` lets
// through straight into its list, which is what clearing it and inserting
// them one by one in ascending order gives; its levels are overwritten in
// place and the slots they leave are zeroed, as clearing would. False (the
// container untouched) for a caller's own container type, which gets its
// virtual clear and inserts, for a list larger than the container's, and
// for the container's own list (clearing it empties the source).
template <class Keep>
bool fill_in_place(const Level_List* list, DataContainer* container, Keep keep) {
    if (typeid(*container) != typeid(DataContainer)) return false;
    Level_List* own = Container_List::of(container);
    if (own == nullptr || own == list || (list != nullptr && list->count > own->capacity)) {
        return false;
    }
    const std::uint32_t before = own->count;
    const std::uint32_t count = level_list_count(list);
    // The leading levels that are kept go over as one block; after the
    // first that is not, the rest one by one.
    const std::uint32_t kept = count == 0 ? 0 : leading_kept(list->elements, count, keep);
    if (kept > 0) std::memcpy(own->elements, list->elements, kept * sizeof(Element));
    std::uint32_t n = kept;
    for (std::uint32_t i = kept; i < count; ++i) {
        const Element& e = list->elements[i];
        if (!keep(e.level)) continue;
        Element& slot = own->elements[n++];
        slot = Element{};
        slot.frequency = e.frequency;
        slot.level = e.level;
    }
    if (n < before) std::memset(own->elements + n, 0, (before - n) * sizeof(Element));
    own->count = n;
    own->overall = ENGINE_NO_LEVEL;
    Container_Overall::of(container) = Tarvik::CONTAINER_NO_LEVEL;
    return true;
}

}  // namespace

void throw_io(io::Codes code) { throw io(code, nullptr); }

Transducer check_transducer(Tarvik::Transducer_Type value) {
    return checked<Transducer>(value, io::INVALID_TRANSDUCER_STYLE);
}
Transform_Type check_transform_type(Tarvik::Acoustic_Transform_Type value) {
    return checked<Transform_Type>(value, io::INVALID_TRANSFORM_TYPE);
}
Procedure check_procedure(Tarvik::Acoustic_Transform_Procedures value) {
    return checked<Procedure>(value, io::INVALID_METHOD);
}
Style check_style(Tarvik::Hearing_Aid_Style value) {
    return checked<Style>(value, io::INVALID_HEARING_AID_STYLE);
}
Format check_format(Tarvik::Verification_Format value) {
    return checked<Format>(value, io::INVALID_OUTPUT_FORMAT);
}
Program_Type check_program(Tarvik::Program_Type value) {
    return checked<Program_Type>(value, io::INVALID_PROGRAM_SELECTION);
}
Client_Type check_client(Tarvik::Client_Type value) {
    return checked<Client_Type>(value, io::UNSUPPORTED_CLIENT);
}
Circuit_Type check_circuit(Tarvik::Circuit_Type value) {
    return checked<Circuit_Type>(value, io::INVALID_CIRCUIT);
}
Binaural_Type engine_binaural(Tarvik::Binaural_Type value) {
    return static_cast<int>(value) == value_of(Binaural_Type::BINAURAL) ? Binaural_Type::BINAURAL
                                                                        : Binaural_Type::MONAURAL;
}

Tag units_to_tag(DataContainer::Units units) {
    switch (static_cast<int>(units)) {
        case DataContainer::NONE:
            return unit_tag_NONE();
        case DataContainer::HL:
            return unit_tag_HL();
        case DataContainer::reSPL:
            return unit_tag_reSPL();
        case DataContainer::SF:
            return unit_tag_SF();
        case DataContainer::nHL:
            return unit_tag_nHL();
        case DataContainer::eHL:
            return unit_tag_eHL();
        default:
            throw_io(io::INVALID_UNIT);
    }
}

DataContainer::Units tag_to_units(Tag tag) {
    if (tag == unit_tag_NONE()) return DataContainer::NONE;
    if (tag == unit_tag_HL()) return DataContainer::HL;
    if (tag == unit_tag_reSPL()) return DataContainer::reSPL;
    if (tag == unit_tag_SF()) return DataContainer::SF;
    if (tag == unit_tag_nHL()) return DataContainer::nHL;
    if (tag == unit_tag_eHL()) return DataContainer::eHL;
    throw_io(io::INVALID_UNIT);
}

namespace {

// Appends the finite levels of `list` to the empty `out` and sets its overall
// level likewise; false when `out` cannot grow to them.
bool append_finite(const Level_List* list, Level_List* out) {
    for (const Element* e = level_list_first(list); e != nullptr; e = level_list_next(list, e)) {
        if (!std::isfinite(e->level)) continue;
        if (level_list_set(out, e->frequency, e->level) != STATUS_OK) return false;
    }
    out->overall = finite_overall(list->overall);
    return true;
}

}  // namespace

Level_List* finite_level_list(const Level_List* list) {
    if (list == nullptr) return nullptr;
    Level_List_Ptr copy(level_list_create());
    if (!copy || !append_finite(list, copy.get())) return nullptr;
    return copy.release();
}

double finite_overall(double level) { return std::isfinite(level) ? level : ENGINE_NO_LEVEL; }

bool holds_finite_level(const DataContainer* container) {
    // Read as the caller sees it: a container that lends no list still holds levels.
    const int size = container != nullptr ? container->size() : 0;
    for (int i = 0; i < size; ++i) {
        if (std::isfinite((*container)[i].level)) return true;
    }
    return false;
}

Unit_Level_List* container_to_unit_list(const DataContainer* container) {
    // A container whose every level is non-finite holds none, like an empty one.
    if (!holds_finite_level(container)) return nullptr;
    const Tag unit = units_to_tag(container->get_unit());
    // An input signal lends its signal record through get_object; its levels
    // are read from the container part so they are never misread.
    const Level_List* levels = container_level_list(container);
    if (levels == nullptr) return nullptr;
    // The record holds the list inside itself: one allocation.
    Unit_Level_List_Ptr record(unit_level_list_create(unit));
    if (!record || !append_finite(levels, record->list)) return nullptr;
    return record.release();
}

void copy_to_container(const Level_List* list, DataContainer* container) {
    if (container == nullptr) return;
    if (fill_in_place(list, container, Stored_As_Is{})) return;
    container->clear();
    for (const Element* e = level_list_first(list); e != nullptr; e = level_list_next(list, e)) {
        // A computation that overflowed has no level there.
        if (std::isfinite(e->level)) container->insert(e->frequency, e->level);
    }
}

bool insert_in_place(const Level_List* list, DataContainer* container) {
    return container != nullptr && fill_in_place(list, container, Not_The_No_Level{});
}

Level_List* levels_in_place(const Level_List* list, DataContainer* container) {
    if (container == nullptr || !fill_in_place(list, container, Any_Level{})) {
        return nullptr;
    }
    return Container_List::of(container);
}

void copy_to_container(const Unit_Level_List* list, DataContainer* container) {
    copy_to_container(list != nullptr ? list->list : nullptr, container);
}

bool report_open(DataContainer* out) {
    if (out == nullptr) return false;
    out->clear();
    return true;
}

bool report_open(DataContainer* out, DataContainer::Units unit) {
    if (!report_open(out)) return false;
    out->set_unit(unit);
    return true;
}

bool report_open_for_copy(DataContainer* out, DataContainer::Units unit) {
    if (out == nullptr) return false;
    if (typeid(*out) != typeid(DataContainer)) return report_open(out, unit);
    out->set_unit(unit);
    return true;
}

}  // namespace kelvra
