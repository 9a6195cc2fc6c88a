/*
 * Picks, by the container's runtime type, which get_object supplies its level list.
 */
#include "public/container_levels.h"

#include <tarvik/input_signal.h>

namespace kelvra {

const Level_List* container_level_list(const Tarvik::DataContainer* container) {
    if (container == nullptr) return nullptr;
    if (dynamic_cast<const Tarvik::Input_Signal*>(container) != nullptr) {
        // The Container:: qualifier turns off virtual dispatch, so the override is not called.
        return static_cast<const Level_List*>(container->Container::get_object());
    }
    return static_cast<const Level_List*>(container->get_object());
}

}  // namespace kelvra
