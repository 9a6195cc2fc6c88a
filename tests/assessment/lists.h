// Small builders for engine lists in the assessment tests.
#ifndef KELVRA_TESTS_ASSESSMENT_LISTS_H
#define KELVRA_TESTS_ASSESSMENT_LISTS_H

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

#include "levels/level_list.h"

namespace assessment_test {

using Points = std::initializer_list<std::pair<std::uint16_t, double>>;

inline kelvra::Level_List_Ptr levels(Points points) {
    kelvra::Level_List_Ptr list(kelvra::level_list_create());
    // The list still belongs to the caller here; get() only lends it to each set call.
    for (const auto& p : points) kelvra::level_list_set(list.get(), p.first, p.second);
    return list;
}

inline kelvra::Unit_Level_List_Ptr unit_levels(kelvra::Tag unit, Points points) {
    kelvra::Level_List_Ptr list = levels(points);
    // The plain list is lent, not handed over: this function still owns it and frees it on return,
    // so the caller receives just the unit list.
    return kelvra::Unit_Level_List_Ptr(kelvra::unit_level_list_make(unit, list.get()));
}

// The list as a frequency -> level map (empty for none), for whole-list checks.
inline std::map<std::uint16_t, double> as_map(const kelvra::Level_List* list) {
    std::map<std::uint16_t, double> out;
    // A null list goes straight to level_list_first, so the empty result for none depends on that
    // call returning null.
    for (const kelvra::Element* e = kelvra::level_list_first(list); e != nullptr;
         e = kelvra::level_list_next(list, e)) {
        out[e->frequency] = e->level;
    }
    return out;
}

// The unit is not part of the map, so a test has to compare it separately.
inline std::map<std::uint16_t, double> as_map(const kelvra::Unit_Level_List* list) {
    return as_map(list != nullptr ? list->list : nullptr);
}

}  // namespace assessment_test

#endif
