// Levels of a level list at the SII's 18 band centres.
#ifndef KELVRA_SPEECH_INTELLIGIBILITY_SII_BANDS_H
#define KELVRA_SPEECH_INTELLIGIBILITY_SII_BANDS_H

#include <cstdint>

#include "levels/level_list.h"
#include "speech_intelligibility/sii_tables.h"

namespace kelvra {

// The list's level at `frequency`: linear in dB against log frequency between
// its neighbours, the nearest end level held outside them. False for an empty
// or null list.
bool level_at(const Level_List* list, double frequency, double* level);

// level_at every band centre; false for an empty or null list.
bool levels_at_bands(const Level_List* list, double* bands);

}  // namespace kelvra

#endif
