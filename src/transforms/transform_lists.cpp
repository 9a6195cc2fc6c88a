/*
 * List helpers shared by the transform records: copying, preparing measured input, summing and
 * assigning. Those that return a new list hand its ownership to the caller. Here a missing input
 * list generally counts as an empty one, which leaves null to signal a failure.
 */
#include "transforms/transform_lists.h"

#include <cstring>

#include "levels/frequency_grids.h"

namespace kelvra {

Level_List* transform_list_copy_or_empty(const Level_List* list) {
    return list != nullptr ? level_list_copy(list) : level_list_create();
}

Level_List* transform_list_measured(const Level_List* list) {
    Level_List_Ptr copy(level_list_copy(list));
    if (!copy) return nullptr;
    // Resampling is applied from two points up; a list with fewer is kept as copied.
    if (level_list_count(copy.get()) >= 2 && level_list_resample_all(copy.get()) != STATUS_OK) {
        return nullptr;
    }
    return copy.release();
}

bool transform_list_clone(Level_List_Ptr& to, const Level_List_Ptr& from) {
    to.reset(from ? level_list_copy(from.get()) : nullptr);
    // A null source is a successful clone of nothing; false means that a list was there and its
    // copy failed.
    return !from || to;
}

Level_List* transform_list_sum_valid(const Level_List* a, const Level_List* b) {
    Level_List_Ptr out(level_list_create());
    if (!out || a == nullptr || b == nullptr) return out.release();
    for (int i = 0; i < kelvra::ALL_VALID_FREQUENCY_COUNT; ++i) {
        const std::uint16_t f = kelvra::ALL_VALID_FREQUENCIES[i];
        double x = 0.0;
        double y = 0.0;
        if (level_list_get(a, f, &x) != STATUS_OK || level_list_get(b, f, &y) != STATUS_OK) {
            continue;
        }
        if (level_list_set(out.get(), f, x + y) != STATUS_OK) return nullptr;
    }
    return out.release();
}

Status transform_list_assign(Level_List* to, const Level_List* from) {
    if (to == nullptr) return STATUS_MISSING;
    // `to` is emptied before `from` is read, so the two must be different lists.
    level_list_clear(to);
    // Within the storage the elements are copied as they are (free slots
    // are zero already, as the list was cleared).
    if (from != nullptr && from->count <= to->capacity) {
        std::memcpy(to->elements, from->elements, from->count * sizeof(Element));
        to->count = from->count;
        to->overall = from->overall;
        return STATUS_OK;
    }
    // Reached when `from` outgrows the storage or is null. Each set may have to grow `to`, and a
    // failure leaves it partly filled.
    for (std::uint32_t i = 0; i < level_list_count(from); ++i) {
        const Status status =
            level_list_set(to, from->elements[i].frequency, from->elements[i].level);
        if (status != STATUS_OK) return status;
    }
    if (from != nullptr) to->overall = from->overall;
    return STATUS_OK;
}

}  // namespace kelvra
