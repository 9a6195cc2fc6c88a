// Small helpers for building and checking engine lists in the transform and
// audiogram tests.
#ifndef KELVRA_TESTS_TRANSFORMS_LIST_HELPERS_H
#define KELVRA_TESTS_TRANSFORMS_LIST_HELPERS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

#include "levels/level_list.h"
#include "support/level_pairs.h"
#include "transforms/typed_record.h"

namespace kelvra_test {

inline kelvra::Unit_Level_List_Ptr make_unit_list(kelvra::Tag unit, const Pairs& pairs) {
    kelvra::Level_List_Ptr list = make_list(pairs);
    return kelvra::Unit_Level_List_Ptr(kelvra::unit_level_list_make(unit, list.get()));
}

// Same frequencies in the same order, levels within 1e-9 dB.
inline ::testing::AssertionResult levels_are(const kelvra::Level_List* list,
                                             const Pairs& expected) {
    if (list == nullptr) return ::testing::AssertionFailure() << "list is null";
    const Pairs got = pairs_of(list);
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
        same = got[i].first == expected[i].first &&
               std::fabs(got[i].second - expected[i].second) < 1e-9;
    }
    if (same) return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << "got {";
    for (const auto& p : got) text << " " << p.first << ":" << p.second;
    text << " } expected {";
    for (const auto& p : expected) text << " " << p.first << ":" << p.second;
    text << " }";
    return ::testing::AssertionFailure() << text.str();
}

// The level at one frequency, NAN when absent.
inline double level_at(const kelvra::Level_List* list, std::uint16_t frequency) {
    double level = 0.0;
    return kelvra::level_list_get(list, frequency, &level) == kelvra::STATUS_OK ? level : NAN;
}

}  // namespace kelvra_test

#endif
