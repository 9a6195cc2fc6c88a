// List helpers shared by the transform records: copies that stand in for a
// missing table and sums on the valid-frequency grid.
#ifndef KELVRA_TRANSFORMS_TRANSFORM_LISTS_H
#define KELVRA_TRANSFORMS_TRANSFORM_LISTS_H

#include <cstddef>

#include "levels/level_list.h"

namespace kelvra {

// A copy of the list, or a new empty list when it is null; null only when
// memory runs out.
Level_List* transform_list_copy_or_empty(const Level_List* list);

// A caller's measured list as it is applied: a copy re-gridded onto
// ALL_VALID_FREQUENCIES (interpolated over log frequency, held flat beyond its
// ends), so that no frequency the library converts at is lost because the
// measurement skipped it. A list of fewer than two levels is copied as it is.
// Null only when memory runs out.
Level_List* transform_list_measured(const Level_List* list);

// Makes `to` a deep copy of `from` (none for none); false when memory runs
// out, with `to` then none.
bool transform_list_clone(Level_List_Ptr& to, const Level_List_Ptr& from);

// a(f) + b(f) for each frequency of ALL_VALID_FREQUENCIES that both hold, in
// ascending order; empty when either is null. Null only when memory runs out.
Level_List* transform_list_sum_valid(const Level_List* a, const Level_List* b);

// Makes `to` hold the levels and the overall level of `from` (empty for
// null); STATUS_OUT_OF_MEMORY when it cannot grow to them (then incomplete),
// STATUS_MISSING for a null `to`.
Status transform_list_assign(Level_List* to, const Level_List* from);

}  // namespace kelvra

#endif
