/*
 * Keeps levels sorted by frequency and builds, looks up, interpolates, re-grids and smooths them,
 * then wraps such lists in records that carry a unit. A list starts in slots inside its own record
 * and moves to separate storage when it outgrows them, so code that frees, copies or swaps a list
 * first asks which of the two it has. Operations that rebuild a list save the old elements, empty
 * it and refill it through level_list_set in ascending order. Storing an element drops the stored
 * overall level, which only matters while a list has no elements. Both start_list and copy_into
 * need a zeroed record, as they leave unused slots as they find them.
 */
#include "levels/level_list.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "levels/frequency_grids.h"

namespace kelvra {
namespace {

// Inline storage is part of the record and must never go to mem_free. A zeroed record has null
// elements and so counts as not inline, which is why the release functions test for null as well.
bool uses_inline(const Level_List* list) { return list->elements == list->inline_elements; }

// Doubles the element storage; the elements are unchanged on failure.
Status grow(Level_List* list) {
    // Capacity 0 occurs in a zeroed record, such as level_list_release leaves behind.
    const std::uint32_t capacity = list->capacity == 0 ? 1 : list->capacity * 2;
    // Doubling past 32 bits wraps to a smaller number: 2818572288 (21 doubled 27 times) would
    // become 1342177280, which is below the old capacity and is refused.
    if (capacity < list->capacity) return STATUS_OUT_OF_MEMORY;
    Element* bigger = mem_new_array<Element>(capacity);
    if (bigger == nullptr) return STATUS_OUT_OF_MEMORY;
    // The old block is freed only after this copy, and the list is changed only once nothing can
    // fail any more. Pointers to elements taken before a growth are stale afterwards.
    if (list->count > 0) std::memcpy(bigger, list->elements, list->count * sizeof(Element));
    if (!uses_inline(list)) mem_free(list->elements);
    list->elements = bigger;
    list->capacity = capacity;
    return STATUS_OK;
}

using level_list_detail::on_grid;

// log10 of the grid's frequencies, computed once by the same function at run
// time (the frequency is read through a volatile so that the compiler cannot
// fold it into a constant of its own rounding).
struct Log_Table {
    double value[level_list_detail::kGridSize];
};

// Goes through the table in kGrid order, so the index grid_position returns is also the index of
// the logarithm.
Log_Table make_log_table() {
    Log_Table table{};
    for (std::uint32_t k = 0; k < level_list_detail::kGridSize; ++k) {
        volatile std::uint16_t frequency = level_list_detail::kGrid[k];
        table.value[k] = std::log10(static_cast<double>(frequency));
    }
    return table;
}

// Interpolation works on log frequency; its frequencies are mostly the grid's.
double log10_frequency(std::uint16_t frequency) {
    // Built on the first call and kept. A frequency off the grid takes the same std::log10 at run
    // time, so both ways agree for equal input.
    static const Log_Table table = make_log_table();
    const int k = level_list_detail::grid_position(frequency);
    return k >= 0 ? table.value[k] : std::log10(static_cast<double>(frequency));
}

// The level at `frequency` on the line through p and e against log frequency.
double interpolated(const Element& p, const Element& e, std::uint16_t frequency) {
    const double lf1 = log10_frequency(p.frequency);
    const double slope = (e.level - p.level) / (log10_frequency(e.frequency) - lf1);
    return slope * (log10_frequency(frequency) - lf1) + p.level;
}

// Slots past the count are always zero (storage starts zeroed, and a slot
// given up is zeroed), so emptying a list zeroes only the slots in use.
void zero_slots(Level_List* list) {
    if (list->elements != nullptr) std::memset(list->elements, 0, list->count * sizeof(Element));
    list->count = 0;
}

// Exchanges the contents of two lists, inline elements included.
void swap_lists(Level_List* a, Level_List* b) {
    // An inline list points into its own record, so swapping the bare pointers would leave each
    // list pointing into the other. Null marks a side that was inline; after the swap that side's
    // partner points at its own inline slots, which hold the swapped elements by then.
    Element* const a_storage = uses_inline(a) ? nullptr : a->elements;
    Element* const b_storage = uses_inline(b) ? nullptr : b->elements;
    std::swap(a->inline_elements, b->inline_elements);
    a->elements = b_storage != nullptr ? b_storage : a->inline_elements;
    b->elements = a_storage != nullptr ? a_storage : b->inline_elements;
    std::swap(a->count, b->count);
    std::swap(a->capacity, b->capacity);
    std::swap(a->overall, b->overall);
}

// Puts the saved copy back when refilling a list ran out of memory half-way,
// so the list is left as it was.
Status restore(Level_List* list, Level_List* saved) {
    swap_lists(list, saved);
    return STATUS_OUT_OF_MEMORY;
}

// Whether the list holds exactly the grid's frequencies, in its order.
bool holds_grid(const Level_List* list, const unsigned short* grid, int grid_count) {
    // The negative test comes first because the cast would turn -1 into a huge unsigned count.
    if (grid_count < 0 || list->count != static_cast<std::uint32_t>(grid_count)) return false;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        if (list->elements[i].frequency != grid[i]) return false;
    }
    return true;
}

// Fills the emptied `list` with the levels at the grid's points of the
// ascending elements [first, end); the grid ascends, so one walk finds each
// point's neighbours, and each level is what level_list_get_interpolated
// gives. When a level cannot be stored, `saved` is put back.
Status regrid_from(const Element* first, const Element* end, const unsigned short* grid,
                   int grid_count, Level_List* list, Level_List* saved) {
    // Never moves back between points, so the whole refill costs one pass over the source and one
    // over the grid.
    const Element* e = first;
    for (int i = 0; i < grid_count; ++i) {
        const std::uint16_t f = grid[i];
        while (e != end && e->frequency < f) ++e;
        double level = 0.0;
        if (e == end) {
            // Every element lies below the point, so the last one, just before `end`, supplies the
            // level.
            level = end[-1].level;
        } else if (e->frequency == f || e == first) {
            level = e->level;
        } else {
            level = interpolated(e[-1], *e, f);
        }
        // The grid ascends and the list was emptied, so each call appends.
        if (level_list_set(list, f, level) != STATUS_OK) {
            return saved != nullptr ? restore(list, saved) : STATUS_OUT_OF_MEMORY;
        }
    }
    return STATUS_OK;
}

// Fewer than two elements are refused before anything changes, which also guarantees regrid_from a
// non-empty source.
Status resample_onto(Level_List* list, const unsigned short* grid, int grid_count) {
    if (list == nullptr || list->count < 2) return STATUS_MISSING;
    // A list on the grid already interpolates to its own levels.
    if (holds_grid(list, grid, grid_count)) {
        // Refilling would have dropped the stored overall level too, so the shortcut leaves the
        // same state.
        list->overall = ENGINE_NO_LEVEL;
        return STATUS_OK;
    }
    // A list with room for every point of the grid refills without growing,
    // so nothing can fail half-way: its levels are kept on the stack instead
    // of in a copy of the list.
    if (list->count <= LEVEL_LIST_INLINE && grid_count >= 0 &&
        static_cast<std::uint32_t>(grid_count) <= list->capacity) {
        Element saved[LEVEL_LIST_INLINE];
        const std::uint32_t n = list->count;
        // Must happen before the clear, which zeroes the very slots being read.
        std::memcpy(saved, list->elements, n * sizeof(Element));
        level_list_clear(list);
        return regrid_from(saved, saved + n, grid, grid_count, list, nullptr);
    }
    Level_List_Ptr source(level_list_copy(list));
    if (!source) return STATUS_OUT_OF_MEMORY;
    // Emptying keeps the capacity, so the refill starts with the room the list already had. The
    // copy has storage of its own and is not touched.
    level_list_clear(list);
    return regrid_from(source->elements, source->elements + source->count, grid, grid_count, list,
                       source.get());
}

}  // namespace

namespace {

// A list record in the allocation point's zero-filled storage, which is
// already its zero value (no second zeroing of the inline elements).
Level_List* new_list_record() {
    // The record is used without running a constructor, which holds only while the type stays
    // trivial.
    static_assert(std::is_trivial<Level_List>::value, "a list record is plain data");
    return static_cast<Level_List*>(mem_alloc(sizeof(Level_List)));
}

}  // namespace

namespace {

// Makes the zero-filled record `list` an empty list; false when storage of
// its own cannot be had.
bool start_list(Level_List* list) {
    const int initial =
        kelvra::ALL_VALID_FREQUENCY_COUNT > 0 ? kelvra::ALL_VALID_FREQUENCY_COUNT : 1;
    // With 21 valid frequencies and 21 inline slots this branch is taken. A longer frequency list
    // would go to separate storage from the start.
    if (static_cast<std::uint32_t>(initial) <= LEVEL_LIST_INLINE) {
        list->elements = list->inline_elements;
        list->capacity = LEVEL_LIST_INLINE;
    } else {
        list->elements = mem_new_array<Element>(static_cast<std::size_t>(initial));
        if (list->elements == nullptr) return false;
        list->capacity = static_cast<std::uint32_t>(initial);
    }
    list->count = 0;
    list->overall = ENGINE_NO_LEVEL;
    return true;
}

}  // namespace

Level_List* level_list_create() {
    Level_List* list = new_list_record();
    if (list == nullptr) return nullptr;
    if (!start_list(list)) {
        // Only the record is freed, because a failed start_list has obtained no storage.
        mem_delete(list);
        return nullptr;
    }
    return list;
}

// Overwrites whatever the record held without freeing it, so a list with separate storage has to
// be released first.
Status level_list_init(Level_List* list) {
    if (list == nullptr) return STATUS_MISSING;
    std::memset(list, 0, sizeof(Level_List));
    return start_list(list) ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

// The inline slots are not cleared here, so leftovers in them would break the rule that slots past
// the count are zero.
Status level_list_init_zeroed(Level_List* list) {
    if (list == nullptr) return STATUS_MISSING;
    return start_list(list) ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

// The element pointer keeps its old value, so the record must be neither read nor released again
// afterwards.
void level_list_release_storage(Level_List* list) {
    if (list != nullptr && list->elements != nullptr && !uses_inline(list)) {
        mem_free(list->elements);
    }
}

void level_list_release(Level_List* list) {
    if (list == nullptr) return;
    if (list->elements != nullptr && !uses_inline(list)) mem_free(list->elements);
    // Zeroing leaves null elements, and that is what makes a second release do nothing.
    std::memset(list, 0, sizeof(Level_List));
}

Level_List* level_list_from_elements(const void* records, std::size_t length_bytes) {
    if (records == nullptr) return nullptr;
    Level_List_Ptr list(level_list_create());
    if (!list) return nullptr;
    const unsigned char* bytes = static_cast<const unsigned char*>(records);
    // A trailing part of a record is ignored: 40 bytes give 2 elements and the last 8 bytes are
    // not read.
    const std::size_t count = length_bytes / sizeof(Element);
    // Elements already in strictly ascending frequency (every shipped table)
    // are taken in one pass: the list setting them one by one would build.
    if (count <= list->capacity) {
        std::uint16_t before = 0;
        std::size_t i = 0;
        for (; i < count; ++i) {
            Element e;
            // Copying byte by byte lets `records` start at any alignment.
            std::memcpy(&e, bytes + i * sizeof(Element), sizeof(Element));
            // Equal frequencies stop the pass as well, since a list holds each only once. For 250,
            // 500, 400 it stops at i = 2 with two slots written, which are zeroed again before the
            // slow path starts.
            if (i > 0 && !(before < e.frequency)) break;
            before = e.frequency;
            Element& slot = list->elements[i];
            slot.frequency = e.frequency;
            slot.level = e.level;  // the reserved bytes stay zero
        }
        if (i == count) {
            list->count = static_cast<std::uint32_t>(count);
            return list.release();
        }
        list->count = static_cast<std::uint32_t>(i);  // the slots written so far
        zero_slots(list.get());
    } else {
        // Too many records for the present room: the order is checked first, so storage is
        // enlarged up front only when the bulk copy will be used.
        bool ascending = true;
        for (std::size_t i = 1; i < count && ascending; ++i) {
            std::uint16_t before = 0;
            std::uint16_t at = 0;
            std::memcpy(&before, bytes + (i - 1) * sizeof(Element), sizeof before);
            std::memcpy(&at, bytes + i * sizeof(Element), sizeof at);
            ascending = before < at;
        }
        if (ascending) {
            // The count is still 0, so growing copies no elements. For 50 records the capacity
            // goes from 21 to 42 to 84.
            while (list->capacity < count) {
                if (grow(list.get()) != STATUS_OK) return nullptr;
            }
            for (std::size_t i = 0; i < count; ++i) {
                Element e;
                std::memcpy(&e, bytes + i * sizeof(Element), sizeof(Element));
                Element& slot = list->elements[i];
                slot.frequency = e.frequency;
                slot.level = e.level;
            }
            list->count = static_cast<std::uint32_t>(count);
            return list.release();
        }
    }
    // Unordered or repeated input is inserted one by one, and the last record for a frequency
    // wins: 500 at 10, 250 at 20, 500 at 30 become 250 at 20 and 500 at 30.
    for (std::size_t i = 0; i < count; ++i) {
        Element e;
        std::memcpy(&e, bytes + i * sizeof(Element), sizeof(Element));
        if (level_list_set(list.get(), e.frequency, e.level) != STATUS_OK) return nullptr;
    }
    list->overall = ENGINE_NO_LEVEL;
    return list.release();
}

namespace {

// Copies `list` into the zeroed record `copy`; false (and `copy` still
// zeroed) when its element storage cannot be had.
bool copy_into(const Level_List* list, Level_List* copy) {
    // Decided by capacity, not by where the source keeps its elements, so a small list with
    // separate storage becomes an inline copy.
    if (list->capacity <= LEVEL_LIST_INLINE) {
        copy->elements = copy->inline_elements;
    } else {
        copy->elements = mem_new_array<Element>(list->capacity);
        if (copy->elements == nullptr) return false;
    }
    // Only the used slots are copied; the rest are zero already because the record came zeroed.
    std::memcpy(copy->elements, list->elements, list->count * sizeof(Element));
    copy->count = list->count;
    copy->capacity = list->capacity;
    copy->overall = list->overall;
    return true;
}

}  // namespace

Status level_list_init_copy(Level_List* list, const Level_List* source) {
    if (list == nullptr) return STATUS_MISSING;
    // Clears the record before the source is looked at, so every failure leaves it zeroed.
    // `source` must therefore be a different record, and separate storage held by `list` must have
    // been released before.
    std::memset(list, 0, sizeof(Level_List));
    if (source == nullptr || source->elements == nullptr) return STATUS_MISSING;
    return copy_into(source, list) ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

Level_List* level_list_copy(const Level_List* list) {
    // Null elements mark a released record, which cannot be copied; an empty list can.
    if (list == nullptr || list->elements == nullptr) return nullptr;
    Level_List* copy = new_list_record();
    if (copy == nullptr) return nullptr;
    if (!copy_into(list, copy)) {
        mem_delete(copy);
        return nullptr;
    }
    return copy;
}

void level_list_free(Level_List* list) {
    if (list == nullptr) return;
    if (!uses_inline(list)) mem_free(list->elements);
    mem_delete(list);
}

// A null list counts as cleared already and gives STATUS_OK, unlike in most operations here.
Status level_list_clear(Level_List* list) {
    if (list == nullptr) return STATUS_OK;
    zero_slots(list);
    list->overall = ENGINE_NO_LEVEL;
    return STATUS_OK;
}

// The level lasts until an element is stored, since level_list_set puts ENGINE_NO_LEVEL back.
Status level_list_set_overall_only(Level_List* list, double level) {
    if (list == nullptr) return STATUS_NOT_POSSIBLE;
    zero_slots(list);
    list->overall = level;
    return STATUS_OK;
}

Status level_list_detail::set_anywhere(Level_List* list, std::uint16_t frequency, double level) {
    if (list == nullptr) return STATUS_MISSING;
    list->overall = ENGINE_NO_LEVEL;
    // Lists are mostly built in ascending order: appending needs no search.
    std::uint32_t i = 0;
    // Otherwise the scan stops at the first element not below `frequency`, which is either the
    // match or the insertion point. Adding 750 to 500, 1000 gives i = 1, and 1000 moves up one
    // slot.
    if (list->count > 0 && list->elements[list->count - 1].frequency < frequency) {
        i = list->count;
    } else {
        while (i < list->count && list->elements[i].frequency < frequency) ++i;
    }
    if (i < list->count && list->elements[i].frequency == frequency) {
        list->elements[i].level = level;
        return STATUS_OK;
    }
    // Growing comes before the shift, so a failure leaves the elements in place, and before `slot`
    // is taken, because it can move the storage.
    if (list->count == list->capacity && grow(list) != STATUS_OK) return STATUS_OUT_OF_MEMORY;
    if (i < list->count) {
        std::memmove(list->elements + i + 1, list->elements + i,
                     (list->count - i) * sizeof(Element));
    }
    Element& slot = list->elements[i];
    // After a shift the slot still holds the old element, whose reserved bytes would otherwise
    // remain.
    std::memset(&slot, 0, sizeof(Element));
    slot.frequency = frequency;
    slot.level = level;
    ++list->count;
    return STATUS_OK;
}

Status level_list_erase(Level_List* list, std::uint16_t frequency) {
    if (list == nullptr) return STATUS_MISSING;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        if (list->elements[i].frequency != frequency) continue;
        std::memmove(list->elements + i, list->elements + i + 1,
                     (list->count - i - 1) * sizeof(Element));
        --list->count;
        // The last slot still holds a duplicate after the shift and is cleared to keep unused
        // slots zero.
        std::memset(list->elements + list->count, 0, sizeof(Element));
        return STATUS_OK;
    }
    return STATUS_NOT_POSSIBLE;
}

// Passing null for `level` just asks whether the frequency is present. On STATUS_ABSENT `*level`
// keeps its old value.
Status level_list_detail::get_by_scan(const Level_List* list, std::uint16_t frequency,
                                      double* level) {
    if (list == nullptr) return STATUS_MISSING;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        if (list->elements[i].frequency == frequency) {
            if (level != nullptr) *level = list->elements[i].level;
            return STATUS_OK;
        }
    }
    return STATUS_ABSENT;
}

bool level_list_has(const Level_List* list, std::uint16_t frequency) {
    if (list == nullptr) return false;
    // A null from on_grid proves nothing, as the list may have another size or other frequencies,
    // so the scan has to follow.
    if (on_grid(list, frequency) != nullptr) return true;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        if (list->elements[i].frequency == frequency) return true;
    }
    return false;
}

Status level_list_get_interpolated(const Level_List* list, std::uint16_t frequency, double* level) {
    if (list == nullptr || list->count < 2) return STATUS_NOT_POSSIBLE;
    if (const Element* e = on_grid(list, frequency)) {
        if (level != nullptr) *level = e->level;
        return STATUS_OK;
    }
    // This stands when the loop finds no element at or above `frequency`. With 30 at 500 Hz and 40
    // at 1000 Hz, 8000 gives 40, 250 gives 30, and 707 gives about 35.
    double result = list->elements[list->count - 1].level;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const Element& e = list->elements[i];
        if (e.frequency == frequency) {
            result = e.level;
            break;
        }
        if (e.frequency > frequency) {
            if (i == 0) {
                result = e.level;
            } else {
                result = interpolated(list->elements[i - 1], e, frequency);
            }
            break;
        }
    }
    if (level != nullptr) *level = result;
    return STATUS_OK;
}

// `e` must point into this list's current storage. The first element has no predecessor and gives
// null.
const Element* level_list_previous(const Level_List* list, const Element* e) {
    if (list == nullptr || list->count == 0 || e == nullptr) return nullptr;
    if (e <= list->elements || e >= list->elements + list->count) return nullptr;
    return e - 1;
}

// Only the elements are shifted; a stored overall level keeps its value.
Status level_list_add_offset(Level_List* list, double offset) {
    if (list == nullptr) return STATUS_MISSING;
    for (std::uint32_t i = 0; i < list->count; ++i) list->elements[i].level += offset;
    return STATUS_OK;
}

Status level_list_limit(Level_List* list, double maximum) {
    if (list == nullptr) return STATUS_MISSING;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        if (list->elements[i].level > maximum) list->elements[i].level = maximum;
    }
    return STATUS_OK;
}

Status level_list_max(const Level_List* list, double* level) {
    if (list == nullptr) return STATUS_MISSING;
    if (list->count == 0) return STATUS_NOT_POSSIBLE;
    // Starting from the first element rather than 0 gives the right answer when all levels are
    // negative.
    double m = list->elements[0].level;
    for (std::uint32_t i = 1; i < list->count; ++i) {
        if (list->elements[i].level > m) m = list->elements[i].level;
    }
    if (level != nullptr) *level = m;
    return STATUS_OK;
}

Status level_list_overall(const Level_List* list, double* level) {
    if (list == nullptr) return STATUS_MISSING;
    if (list->count == 0) {
        // An exact comparison works because the marker is stored from this same constant and never
        // computed.
        if (list->overall == ENGINE_NO_LEVEL) return STATUS_NOT_POSSIBLE;
        if (level != nullptr) *level = list->overall;
        return STATUS_OK;
    }
    double sum = 0.0;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const std::uint16_t f = list->elements[i].frequency;
        if (f == 750 || f == 1500 || f == 3000) continue;
        // Levels add as powers, not as numbers: two elements at 60 sum to 2000000, which gives
        // about 63.01.
        sum += std::pow(10.0, list->elements[i].level / 10.0);
    }
    if (level != nullptr) *level = 10.0 * std::log10(sum);
    return STATUS_OK;
}

// Afterwards the list has exactly the 21 grid frequencies, so on_grid finds each of them without a
// scan.
Status level_list_resample_all(Level_List* list) {
    return resample_onto(list, kelvra::ALL_VALID_FREQUENCIES, kelvra::ALL_VALID_FREQUENCY_COUNT);
}

Status level_list_resample_audiometric(Level_List* list) {
    return resample_onto(list, kelvra::AUDIOMETRIC_FREQUENCIES,
                         kelvra::AUDIOMETRIC_FREQUENCY_COUNT);
}

// Each audiometric frequency present becomes the mean of itself and its direct neighbours in the
// list, whatever their frequencies; 250 keeps its level. Absent frequencies are not added and
// others are dropped. For 10, 20, 60 at 500, 750, 1000 the results are 15, 30, 40.
Status level_list_smooth_audiometric(Level_List* list) {
    if (list == nullptr) return STATUS_MISSING;
    // The means must come from the unsmoothed levels, so they are read from a copy while the list
    // is refilled.
    Level_List_Ptr source(level_list_copy(list));
    if (!source) return STATUS_OUT_OF_MEMORY;
    level_list_clear(list);
    for (int k = 0; k < kelvra::AUDIOMETRIC_FREQUENCY_COUNT; ++k) {
        const std::uint16_t f = kelvra::AUDIOMETRIC_FREQUENCIES[k];
        for (std::uint32_t i = 0; i < source->count; ++i) {
            if (source->elements[i].frequency != f) continue;
            double sum = source->elements[i].level;
            if (f != 250) {
                double n = 1.0;
                if (i > 0) {
                    sum += source->elements[i - 1].level;
                    n = 2.0;
                }
                if (i + 1 < source->count) {
                    sum += source->elements[i + 1].level;
                    n += 1.0;
                }
                sum /= n;
            }
            if (level_list_set(list, f, sum) != STATUS_OK) return restore(list, source.get());
            break;
        }
    }
    return STATUS_OK;
}

// Has the signature of Level_Combiner, so it can be passed to level_list_combine; the second list
// is then subtracted from the first.
double level_difference(double x, double y) { return x - y; }

bool level_list_same(const Level_List* a, const Level_List* b) {
    // A null list counts 0, so it equals an empty one, and the loop never touches its pointer.
    const std::uint32_t n = level_list_count(a);
    if (n != level_list_count(b)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (a->elements[i].frequency != b->elements[i].frequency ||
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
            std::memcmp(&a->elements[i].level, &b->elements[i].level, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

namespace {

// A zeroed record (mem_alloc zero-fills), its list not made yet.
Unit_Level_List* new_unit_record(Tag unit) {
    auto* record = static_cast<Unit_Level_List*>(mem_alloc(sizeof(Unit_Level_List)));
    if (record != nullptr) record->unit = unit;
    return record;
}

}  // namespace

Unit_Level_List* unit_level_list_create(Tag unit) {
    Unit_Level_List* record = new_unit_record(unit);
    if (record == nullptr) return nullptr;
    if (!start_list(&record->own)) {
        mem_free(record);
        return nullptr;
    }
    // The record points into itself here, so copying its bytes elsewhere would leave pointers to
    // the old place; unit_level_list_copy builds a fresh one instead.
    record->list = &record->own;
    return record;
}

Unit_Level_List* unit_level_list_make(Tag unit, const Level_List* list) {
    if (list == nullptr || list->elements == nullptr) return nullptr;
    Unit_Level_List* record = new_unit_record(unit);
    if (record == nullptr) return nullptr;
    if (!copy_into(list, &record->own)) {
        mem_free(record);
        return nullptr;
    }
    record->list = &record->own;
    return record;
}

// `list` must be a separate allocation, not the `own` of another record, because it is later freed
// by level_list_free.
Unit_Level_List* unit_level_list_take(Tag unit, Level_List* list) {
    // Owning it from the first line frees the list if the record cannot be made.
    Level_List_Ptr owned(list);
    if (!owned) return nullptr;
    Unit_Level_List* record = new_unit_record(unit);
    if (record == nullptr) return nullptr;
    record->list = owned.release();
    return record;
}

namespace {

// Releases the record's list, wherever it is held; the record has none then.
void drop_list(Unit_Level_List* record) {
    // `own` is part of the record's allocation, so only its separate storage may be freed here,
    // not the list itself.
    if (record->list == &record->own) {
        level_list_release(&record->own);
    } else {
        level_list_free(record->list);
    }
    record->list = nullptr;
}

}  // namespace

// `list` must not be the one the record already holds, since that one is freed before the new one
// is stored.
void unit_level_list_replace(Unit_Level_List* record, Level_List* list) {
    if (record == nullptr) {
        level_list_free(list);
        return;
    }
    drop_list(record);
    record->list = list;
}

Level_List* unit_level_list_hand_over(Unit_Level_List* record) {
    if (record == nullptr) return nullptr;
    Level_List* list = record->list;
    if (list == &record->own) {
        // The list inside the record would vanish with it, so the caller gets a separate copy. It
        // is made before the release, so a failure leaves the record unchanged.
        list = level_list_copy(&record->own);
        if (list == nullptr) return nullptr;
        level_list_release(&record->own);
    }
    record->list = nullptr;
    return list;
}

Unit_Level_List* unit_level_list_copy(const Unit_Level_List* record) {
    if (record == nullptr) return nullptr;
    // A record without a list gives null, because unit_level_list_make refuses a null list.
    return unit_level_list_make(record->unit, record->list);
}

void unit_level_list_free(Unit_Level_List* record) {
    if (record == nullptr) return;
    drop_list(record);
    mem_free(record);
}

// The tag is stored as given, and freeing the record does not free it.
Tag unit_level_list_unit(const Unit_Level_List* record) { return record ? record->unit : nullptr; }

Status unit_level_list_set_unit(Unit_Level_List* record, Tag unit) {
    if (record == nullptr) return STATUS_MISSING;
    record->unit = unit;
    return STATUS_OK;
}

Status unit_level_list_get(const Unit_Level_List* record, std::uint16_t frequency, double* level) {
    if (record == nullptr) return STATUS_MISSING;
    // A record whose list was handed over passes null on and gets STATUS_MISSING, just as a null
    // record does.
    return level_list_get(record->list, frequency, level);
}

Status unit_level_list_set(Unit_Level_List* record, std::uint16_t frequency, double level) {
    if (record == nullptr) return STATUS_MISSING;
    return level_list_set(record->list, frequency, level);
}

std::uint32_t unit_level_list_count(const Unit_Level_List* record) {
    return record ? level_list_count(record->list) : 0;
}

}  // namespace kelvra
