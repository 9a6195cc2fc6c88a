// Compression ratio: the normal dynamic range over the client's, clamped to
// 1..5 and averaged per channel when the hearing aid has channels.
#include <cmath>

#include "levels/cutoff_list.h"
#include "levels/local_level_list.h"
#include "prescription/formulas.h"
#include "prescription/formulas_support.h"

namespace kelvra {

using namespace formulas;

bool compression_ratio_into(const Fitting_Config* config, const Cutoff_List* channels,
                            Level_List* out) {
    if (config == nullptr || out == nullptr) return false;
    const Level_List* normal_range = config->normal_dynamic_range;
    const Level_List* range = config->dynamic_range;
    if (normal_range == nullptr || range == nullptr) return false;
    // Averaged per channel, the ratios are read once only: they are then
    // made on the stack.
    Local_Level_List local;
    Level_List* ratio = channels == nullptr ? out : local.get();
    if (ratio == nullptr) return false;
    const double c = config->client_offset;
    for (const Element* e = level_list_first(range); e; e = level_list_next(range, e)) {
        double m = 0.0;
        if (!value_at(normal_range, e->frequency, &m)) continue;
        if (e->level == 0.0) continue;
        const double cr = std::fmin(5.0, std::fmax(1.0, (m - c) / e->level));
        if (!put(ratio, e->frequency, cr)) return false;
    }
    return channels == nullptr || cutoff_list_average_levels_into(ratio, channels, out);
}

Level_List* compression_ratio_list(const Fitting_Config* config, const Cutoff_List* channels) {
    Level_List_Ptr ratio(config != nullptr ? level_list_create() : nullptr);
    if (!ratio || !compression_ratio_into(config, channels, ratio.get())) return nullptr;
    return ratio.release();
}

}  // namespace kelvra
