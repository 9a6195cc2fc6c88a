// Compression ratio: the normal dynamic range over the client's, clamped to
// 1..5 and averaged per channel when the hearing aid has channels.
#include <cmath>

#include "levels/cutoff_list.h"
#include "levels/local_level_list.h"
#include "prescription/formulas.h"
#include "prescription/formulas_support.h"

namespace kelvra {

using namespace formulas;

Level_List* compression_ratio_list(const Fitting_Config* config, const Cutoff_List* channels) {
    if (config == nullptr) return nullptr;
    const Level_List* normal_range = config->normal_dynamic_range;
    const Level_List* range = config->dynamic_range;
    if (normal_range == nullptr || range == nullptr) return nullptr;
    // Averaged per channel, the ratios are read once only: they are then
    // made on the stack.
    Local_Level_List local;
    Level_List_Ptr own(channels == nullptr ? level_list_create() : nullptr);
    Level_List* ratio = channels == nullptr ? own.get() : local.get();
    if (ratio == nullptr) return nullptr;
    const double c = config->client_offset;
    for (const Element* e = level_list_first(range); e; e = level_list_next(range, e)) {
        double m = 0.0;
        if (!value_at(normal_range, e->frequency, &m)) continue;
        if (e->level == 0.0) continue;
        const double cr = std::fmin(5.0, std::fmax(1.0, (m - c) / e->level));
        if (!put(ratio, e->frequency, cr)) return nullptr;
    }
    if (channels == nullptr) return own.release();
    return cutoff_list_average_levels(ratio, channels);
}

}  // namespace kelvra
