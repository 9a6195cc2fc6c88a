// Combining two level lists frequency by frequency. Kept in a file of its
// own so a test program can link a deliberately faulty one in its place and
// show that the allocation-failure sweep catches it.
#include "levels/level_list.h"

namespace kelvra {

Status level_list_combine(Level_Combiner fn, const Level_List* a, const Level_List* b,
                          Level_List* out) {
    if (a == nullptr || b == nullptr || out == nullptr) return STATUS_NOT_POSSIBLE;
    // A value that cannot be stored (no memory to grow the output) makes the
    // result incomplete, which is reported instead of passed on as whole.
    Status status = STATUS_OK;
    // Both lists ascend, so one walk through each finds every common
    // frequency, in a's order.
    std::uint32_t j = 0;
    for (std::uint32_t i = 0; i < a->count; ++i) {
        const std::uint16_t f = a->elements[i].frequency;
        while (j < b->count && b->elements[j].frequency < f) ++j;
        if (j == b->count) break;
        if (b->elements[j].frequency != f) continue;
        if (level_list_set(out, f, fn(a->elements[i].level, b->elements[j].level)) != STATUS_OK) {
            status = STATUS_OUT_OF_MEMORY;
        }
    }
    return status;
}

}  // namespace kelvra
