// Engine level lists as plain (frequency, level) pairs, for building test
// inputs and comparing whole lists.
#ifndef KELVRA_TESTS_SUPPORT_LEVEL_PAIRS_H
#define KELVRA_TESTS_SUPPORT_LEVEL_PAIRS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "levels/level_list.h"

namespace kelvra_test {

using Pairs = std::vector<std::pair<std::uint16_t, double>>;

// A new list holding the pairs, stored one by one in their order.
inline kelvra::Level_List_Ptr make_list(const Pairs& pairs) {
    kelvra::Level_List_Ptr list(kelvra::level_list_create());
    for (const auto& p : pairs) kelvra::level_list_set(list.get(), p.first, p.second);
    return list;
}

// The list's elements in ascending frequency; empty for none.
inline Pairs pairs_of(const kelvra::Level_List* list) {
    Pairs out;
    for (const kelvra::Element* e = kelvra::level_list_first(list); e != nullptr;
         e = kelvra::level_list_next(list, e)) {
        out.emplace_back(e->frequency, e->level);
    }
    return out;
}

}  // namespace kelvra_test

#endif
