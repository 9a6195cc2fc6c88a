// The engine's level list: elements in strictly ascending frequency with no
// frequency twice, plus a stored overall level. Procedural: create/copy/free,
// operations return a status code or a new list (null on failure), never throw.
// A null list gives STATUS_MISSING; a list that cannot grow, or a copy that
// cannot be made, STATUS_OUT_OF_MEMORY (the list is then left as it was).
#ifndef KELVRA_LEVELS_LEVEL_LIST_H
#define KELVRA_LEVELS_LEVEL_LIST_H

#include <cstddef>
#include <cstdint>

#include "levels/tags.h"
#include "runtime/memory.h"
#include "runtime/status.h"

namespace kelvra {

// The engine's "no level": single-precision -999.99 widened to double.
constexpr double ENGINE_NO_LEVEL = static_cast<double>(-999.99f);

// One element: the same 16-byte layout in memory and in the data file.
struct Element {
    std::uint16_t frequency;
    std::uint8_t reserved[6];
    double level;
};
static_assert(sizeof(Element) == 16, "element record is 16 bytes");
static_assert(offsetof(Element, frequency) == 0, "frequency at offset 0");
static_assert(offsetof(Element, level) == 8, "level at offset 8");

// A list's first 21 elements (the grid of valid frequencies, which nearly
// every list holds) live in the record itself, so a list is one allocation;
// from the 22nd on the elements move to storage of their own, doubling.
constexpr std::uint32_t LEVEL_LIST_INLINE = 21;

struct Level_List {
    Element* elements;  // `inline_elements` or storage of its own
    std::uint32_t count;
    std::uint32_t capacity;
    double overall;  // explicit overall level, or ENGINE_NO_LEVEL
    Element inline_elements[LEVEL_LIST_INLINE];
};

// A list with its unit. The records unit_level_list_create and _make give
// hold their list inside themselves (`own`), so each is one allocation; one
// that takes a list of its own allocation (unit_level_list_take) points at it.
struct Unit_Level_List {
    Level_List* list;  // owned: `own`, or a list of its own allocation
    Tag unit;
    Level_List own;
};

Level_List* level_list_create();
Level_List* level_list_from_elements(const void* records, std::size_t length_bytes);
Level_List* level_list_copy(const Level_List* list);
void level_list_free(Level_List* list);
// A list record inside another record: level_list_init makes it an empty
// list as level_list_create makes one (STATUS_OUT_OF_MEMORY when storage of
// its own cannot be had), level_list_release frees the storage it has of its
// own and zeroes the record (a zeroed record may be released again).
Status level_list_init(Level_List* list);
// level_list_init for a record already zero-filled (by the allocation point,
// or by level_list_release): no second zeroing.
Status level_list_init_zeroed(Level_List* list);
// Frees the storage a list record has of its own and leaves the record as it
// is otherwise: for a record freed right after with what holds it.
void level_list_release_storage(Level_List* list);
// The record `list` made a copy of `source` (its levels and stored overall
// level) as level_list_copy makes one; STATUS_MISSING for a null source (the
// record is then zeroed), STATUS_OUT_OF_MEMORY as level_list_init.
Status level_list_init_copy(Level_List* list, const Level_List* source);
void level_list_release(Level_List* list);
Status level_list_clear(Level_List* list);
Status level_list_set_overall_only(Level_List* list, double level);
inline Status level_list_set(Level_List* list, std::uint16_t frequency, double level);
Status level_list_erase(Level_List* list, std::uint16_t frequency);
inline Status level_list_get(const Level_List* list, std::uint16_t frequency, double* level);
bool level_list_has(const Level_List* list, std::uint16_t frequency);
Status level_list_get_interpolated(const Level_List* list, std::uint16_t frequency, double* level);
inline std::uint32_t level_list_count(const Level_List* list) { return list ? list->count : 0; }
inline const Element* level_list_first(const Level_List* list) {
    return list == nullptr || list->count == 0 ? nullptr : list->elements;
}
inline const Element* level_list_next(const Level_List* list, const Element* e) {
    if (list == nullptr || list->count == 0 || e == nullptr) return nullptr;
    if (e < list->elements || e >= list->elements + list->count - 1) return nullptr;
    return e + 1;
}
const Element* level_list_previous(const Level_List* list, const Element* e);
Status level_list_add_offset(Level_List* list, double offset);
Status level_list_limit(Level_List* list, double maximum);
Status level_list_max(const Level_List* list, double* level);
Status level_list_overall(const Level_List* list, double* level);
Status level_list_resample_all(Level_List* list);
Status level_list_resample_audiometric(Level_List* list);
Status level_list_smooth_audiometric(Level_List* list);

using Level_Combiner = double (*)(double a, double b);
// Stores fn(a, b) into `out` at every frequency present in both;
// STATUS_NOT_POSSIBLE when an argument is null, STATUS_OUT_OF_MEMORY when a
// value could not be stored (the result is then incomplete).
Status level_list_combine(Level_Combiner fn, const Level_List* a, const Level_List* b,
                          Level_List* out);
double level_difference(double x, double y);

// Same frequencies with bitwise the same levels (the stored overall levels
// are not compared); none counts as empty.
bool level_list_same(const Level_List* a, const Level_List* b);

Unit_Level_List* unit_level_list_create(Tag unit);
Unit_Level_List* unit_level_list_make(Tag unit, const Level_List* list);
Unit_Level_List* unit_level_list_copy(const Unit_Level_List* record);
// Replaces the record's list by `list`, which it takes (none for none).
void unit_level_list_replace(Unit_Level_List* record, Level_List* list);
// The record's list handed over to the caller, who owns it then; the record
// is left without one. A list held inside the record is copied out (null
// when memory runs out; the record then keeps it).
Level_List* unit_level_list_hand_over(Unit_Level_List* record);
// A record around `list`, which it owns from then on (freed here when the
// record cannot be made); null for a null list or when memory runs out.
Unit_Level_List* unit_level_list_take(Tag unit, Level_List* list);
void unit_level_list_free(Unit_Level_List* record);
Tag unit_level_list_unit(const Unit_Level_List* record);
Status unit_level_list_set_unit(Unit_Level_List* record, Tag unit);
Status unit_level_list_get(const Unit_Level_List* record, std::uint16_t frequency, double* level);
Status unit_level_list_set(Unit_Level_List* record, std::uint16_t frequency, double level);
std::uint32_t unit_level_list_count(const Unit_Level_List* record);

namespace level_list_detail {

// Most lists hold exactly the 21 valid frequencies (tables, and every list
// re-gridded onto them), so a frequency of that grid is first looked for at its
// grid position; finding it there is proof, as frequencies are unique.
inline constexpr std::uint16_t kGrid[] = {200,  250,  315,  400,  500,  630,  750,
                                          800,  1000, 1250, 1500, 1600, 2000, 2500,
                                          3000, 3150, 4000, 5000, 6000, 6300, 8000};
inline constexpr std::uint32_t kGridSize = sizeof kGrid / sizeof kGrid[0];

// A perfect hash of the grid: each grid frequency has a slot of its own.
constexpr unsigned grid_slot(std::uint16_t frequency) {
    return ((frequency * 959u) & 0xFFFFu) >> 11;  // 0..31
}

struct Grid_Index {
    std::int8_t position[32];
};

constexpr Grid_Index make_grid_index() {
    Grid_Index index{};
    for (std::int8_t& p : index.position) p = -1;
    for (std::uint32_t k = 0; k < kGridSize; ++k) {
        index.position[grid_slot(kGrid[k])] = static_cast<std::int8_t>(k);
    }
    return index;
}

inline constexpr Grid_Index kGridIndex = make_grid_index();

constexpr bool grid_slots_are_distinct() {
    for (std::uint32_t k = 0; k < kGridSize; ++k) {
        if (kGridIndex.position[grid_slot(kGrid[k])] != static_cast<std::int8_t>(k)) return false;
    }
    return true;
}
static_assert(grid_slots_are_distinct(), "every grid frequency needs a slot of its own");

// The grid position of `frequency`, or -1 when it is not a grid frequency.
inline int grid_position(std::uint16_t frequency) {
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): -1 is "none"
    const int k = kGridIndex.position[grid_slot(frequency)];
    return k >= 0 && kGrid[k] == frequency ? k : -1;
}

// The element at `frequency` when the list is on the grid; null when the
// guess does not hold.
inline const Element* on_grid(const Level_List* list, std::uint16_t frequency) {
    if (list->count != kGridSize) return nullptr;
    const int k = grid_position(frequency);
    if (k < 0 || list->elements[k].frequency != frequency) return nullptr;
    return &list->elements[k];
}

// The general cases of level_list_set and level_list_get.
Status set_anywhere(Level_List* list, std::uint16_t frequency, double level);
Status get_by_scan(const Level_List* list, std::uint16_t frequency, double* level);

}  // namespace level_list_detail

// Lists are mostly built in ascending order: appending within the storage
// needs no search and no call.
inline Status level_list_set(Level_List* list, std::uint16_t frequency, double level) {
    if (list != nullptr && list->count < list->capacity &&
        (list->count == 0 || list->elements[list->count - 1].frequency < frequency)) {
        Element& slot = list->elements[list->count];
        slot = Element{};
        slot.frequency = frequency;
        slot.level = level;
        ++list->count;
        list->overall = ENGINE_NO_LEVEL;
        return STATUS_OK;
    }
    return level_list_detail::set_anywhere(list, frequency, level);
}

inline Status level_list_get(const Level_List* list, std::uint16_t frequency, double* level) {
    if (list != nullptr) {
        if (const Element* e = level_list_detail::on_grid(list, frequency)) {
            if (level != nullptr) *level = e->level;
            return STATUS_OK;
        }
    }
    return level_list_detail::get_by_scan(list, frequency, level);
}

// RAII owners for use inside function bodies.
using Level_List_Ptr = Owned<Level_List, level_list_free>;
using Unit_Level_List_Ptr = Owned<Unit_Level_List, unit_level_list_free>;

}  // namespace kelvra

#endif
