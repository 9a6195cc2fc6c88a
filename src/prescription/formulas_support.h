// Small helpers shared by the prescription formulas: value lookups that treat
// an absent list as "no value", the band weight, and a checked store.
#ifndef KELVRA_PRESCRIPTION_FORMULAS_SUPPORT_H
#define KELVRA_PRESCRIPTION_FORMULAS_SUPPORT_H

#include <cstdint>

#include "levels/level_list.h"
#include "prescription/fitting_config.h"

namespace kelvra {
namespace formulas {

inline const Level_List* list_of(const Unit_Level_List* record) {
    return record ? record->list : nullptr;
}

// True with the level at exactly `frequency`; false when absent or null.
inline bool value_at(const Level_List* list, std::uint16_t frequency, double* level) {
    return list != nullptr && level_list_get(list, frequency, level) == STATUS_OK;
}

inline bool has_value(double level) { return level != ENGINE_NO_LEVEL; }

// band_importance(f) / band_importance_max, or 1.0 outside the speech-weighted
// program and where the table has no value.
inline double band_weight(const Fitting_Config* config, std::uint16_t frequency) {
    double importance = 0.0;
    if (!value_at(config->band_importance, frequency, &importance)) return 1.0;
    return importance / config->band_importance_max;
}

// Stores a level; false when the list could not grow.
inline bool put(Level_List* list, std::uint16_t frequency, double level) {
    return level_list_set(list, frequency, level) == STATUS_OK;
}

inline bool is_adult(const Fitting_Config* config) {
    return config->client_type == value_of(Client_Type::ADULT);
}

}  // namespace formulas
}  // namespace kelvra

#endif
