// A deliberately incomplete level_list_combine, linked into the oracle test
// program in place of the library's: it looks each frequency up in a fresh
// copy of the second list, and when a copy cannot be made it stops and
// reports success with what it has stored so far. Nothing a clean run sees
// changes; only a shortage makes it hand out a partial list as whole.
#include "levels/level_list.h"

namespace kelvra {

Status level_list_combine(Level_Combiner fn, const Level_List* a, const Level_List* b,
                          Level_List* out) {
    if (a == nullptr || b == nullptr) return STATUS_NOT_POSSIBLE;
    for (std::uint32_t i = 0; i < a->count; ++i) {
        Level_List_Ptr lookup(level_list_copy(b));
        if (!lookup) return STATUS_OK;  // the seeded fault
        double y = 0.0;
        if (level_list_get(lookup.get(), a->elements[i].frequency, &y) != STATUS_OK) continue;
        if (level_list_set(out, a->elements[i].frequency, fn(a->elements[i].level, y)) !=
            STATUS_OK) {
            return STATUS_NOT_POSSIBLE;
        }
    }
    return STATUS_OK;
}

}  // namespace kelvra
