// The level list a caller's container holds. An Input_Signal lends its
// engine signal record through get_object, so its levels are read from the
// container part instead; every other container lends its list as usual.
#ifndef KELVRA_PUBLIC_CONTAINER_LEVELS_H
#define KELVRA_PUBLIC_CONTAINER_LEVELS_H

#include <tarvik/levels.h>

#include "levels/level_list.h"

namespace kelvra {

// The container's own levels, lent; null for a null or empty container.
const Level_List* container_level_list(const Tarvik::DataContainer* container);

}  // namespace kelvra

#endif
