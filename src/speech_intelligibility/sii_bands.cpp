#include "speech_intelligibility/sii_bands.h"

#include <cmath>

namespace kelvra {

bool level_at(const Level_List* list, double frequency, double* level) {
    if (list == nullptr || list->count == 0) return false;
    const Element* e = list->elements;
    const std::uint32_t n = list->count;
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

bool levels_at_bands(const Level_List* list, double* bands) {
    for (int i = 0; i < SII_BANDS; ++i) {
        if (!level_at(list, Tarvik::SII_BAND_FREQUENCIES[i], &bands[i])) return false;
    }
    return true;
}

}  // namespace kelvra
