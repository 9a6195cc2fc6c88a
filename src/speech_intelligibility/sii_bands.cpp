/*
 * Interpolates a level list at the SII band centres in ascending order, stopping at the first
 * failure.
 */
#include "speech_intelligibility/sii_bands.h"

namespace kelvra {

bool levels_at_bands(const Level_List* list, double* bands) {
    for (int i = 0; i < SII_BANDS; ++i) {
        if (!level_at(list, SII_BAND_FREQUENCIES[i], &bands[i])) return false;
    }
    return true;
}

}  // namespace kelvra
