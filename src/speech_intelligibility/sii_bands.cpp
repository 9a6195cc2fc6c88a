/*
 * Samples levels given by frequency at the SII band centres through level_at, for the engine's own
 * lists and for a caller's plain array, which is checked first.
 */
#include "speech_intelligibility/sii_bands.h"

#include <tarvik/speech_intelligibility.h>

namespace kelvra {

bool levels_at_bands(const Level_List* list, double* bands) {
    for (int i = 0; i < SII_BANDS; ++i) {
        // Only a null or empty list fails, so failure comes at the first band and leaves bands
        // untouched.
        if (!level_at(list, Tarvik::SII_BAND_FREQUENCIES[i], &bands[i])) return false;
    }
    return true;
}

}  // namespace kelvra

namespace Tarvik {

bool sii_band_levels(const element* levels, int count, double* bands) {
    if (levels == nullptr || bands == nullptr || count <= 0) return false;
    // level_at takes the first pair at or above a band as its upper neighbour, which needs
    // ascending order; equal frequencies are refused too.
    for (int i = 1; i < count; ++i) {
        if (levels[i].frequency <= levels[i - 1].frequency) return false;
    }
    for (int i = 0; i < SII_BAND_COUNT; ++i)
        kelvra::level_at(levels, static_cast<std::uint32_t>(count), SII_BAND_FREQUENCIES[i],
                         &bands[i]);
    return true;
}

}  // namespace Tarvik
