// Levels by frequency at the SII's 18 band centres.
#ifndef KELVRA_SPEECH_INTELLIGIBILITY_SII_BANDS_H
#define KELVRA_SPEECH_INTELLIGIBILITY_SII_BANDS_H

#include <cmath>
#include <cstdint>

#include "levels/level_list.h"
#include "speech_intelligibility/sii_tables.h"

namespace kelvra {

// The level at `frequency` of n pairs in ascending frequency (any record with
// `frequency` and `level`): linear in dB against log frequency between the
// neighbours, the nearest end level held outside them. False for n = 0.
template <class Pair>
bool level_at(const Pair* e, std::uint32_t n, double frequency, double* level) {
    if (e == nullptr || n == 0) return false;
    if (frequency <= e[0].frequency) {
        *level = e[0].level;
        return true;
    }
    for (std::uint32_t i = 1; i < n; ++i) {
        if (frequency > e[i].frequency) continue;
        const double span = std::log(static_cast<double>(e[i].frequency) / e[i - 1].frequency);
        const double part = std::log(frequency / e[i - 1].frequency) / span;
        *level = e[i - 1].level + (e[i].level - e[i - 1].level) * part;
        return true;
    }
    *level = e[n - 1].level;
    return true;
}

inline bool level_at(const Level_List* list, double frequency, double* level) {
    return list != nullptr && level_at(list->elements, list->count, frequency, level);
}

// level_at every band centre; false for an empty or null list.
bool levels_at_bands(const Level_List* list, double* bands);

}  // namespace kelvra

#endif
