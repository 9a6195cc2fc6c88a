// The range mapping at the heart of every target formula: the position of an
// input within the normal-hearing range, raised to an exponent that grows with
// the hearing loss, laid onto the client's own range.
#include <cmath>

#include "prescription/formulas.h"
#include "prescription/formulas_support.h"

namespace kelvra {

using namespace formulas;

// The exponent rises in steps, each band including its lower bound and excluding its upper one. A
// threshold of -42 counts as 42 and gives 1.25.
double stage_exponent(std::uint16_t frequency, double threshold_hl) {
    // Single-precision constants widened to double (not the exact fractions).
    constexpr double kThirteenTwelfths = static_cast<double>(1.0833333f);   // 1.0833332538604736
    constexpr double kSevenSixths = static_cast<double>(1.1666667f);        // 1.1666667461395264
    constexpr double kFourThirds = static_cast<double>(1.3333333f);         // 1.3333332538604736
    constexpr double kSeventeenTwelfths = static_cast<double>(1.4166667f);  // 1.4166667461395264

    const double h = std::fabs(threshold_hl);
    if (h >= 0.0 && h < 30.0) return 1.0;
    if (h >= 30.0 && h < 35.0) return kThirteenTwelfths;
    if (h >= 35.0 && h < 40.0) return kSevenSixths;
    if (h >= 40.0 && h < 45.0) return 1.25;
    if (h >= 45.0 && h < 50.0) return kFourThirds;
    if (h >= 50.0 && h < 55.0) return kSeventeenTwelfths;
    // Frequency matters only in this band: a threshold of 60 gives about 1.4167 at 1000 Hz but 1.5
    // at 2000 Hz.
    if (h >= 55.0 && h < 65.0 && frequency <= 1000) return kSeventeenTwelfths;
    return 1.5;  // h >= 65, 55..65 above 1000 Hz, or not a number
}

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
// first: -0.25 with exponent 1.5 gives -0.125.
double signed_power(double ratio, double exponent) {
    if (ratio < 0.0) return -std::pow(-ratio, exponent);
    return std::pow(ratio, exponent);
}

// Takes the level above normal threshold as a share of the normal range. A level of 50 with n = 10
// and m = 100 gives 0.4 without offset, and 20 / 80 = 0.25 with an offset of 20, before weighting.
bool speech_ratio_into(const Fitting_Config* config, const Level_List* spectrum, double offset,
                       Level_List* out) {
    if (config == nullptr || spectrum == nullptr || out == nullptr) return false;
    const Level_List* normal = list_of(config->normal_threshold_sf);
    const Level_List* range = config->normal_dynamic_range;
    if (normal == nullptr || range == nullptr) return false;
    for (const Element* e = level_list_first(spectrum); e; e = level_list_next(spectrum, e)) {
        double n = 0.0, m = 0.0;
        if (!value_at(normal, e->frequency, &n) || !value_at(range, e->frequency, &m)) continue;
        if (m - offset == 0.0) continue;  // no position within an empty range
        const double ratio =
            (e->level - n - offset) / (m - offset) * band_weight(config, e->frequency);
        // Capped at 1 after weighting, so the mapped target cannot pass the top of the client's
        // range. There is no lower cap: input below normal threshold stays negative, which
        // signed_power handles.
        if (!put(out, e->frequency, std::fmin(1.0, ratio))) return false;
    }
    return true;
}

Level_List* speech_ratio(const Fitting_Config* config, const Level_List* spectrum, double offset) {
    if (config == nullptr || spectrum == nullptr) return nullptr;
    Level_List_Ptr result(level_list_create());
    if (!result || !speech_ratio_into(config, spectrum, offset, result.get())) return nullptr;
    return result.release();
}

// Expects ratios as speech_ratio_into makes them. The walk follows the threshold list, so a ratio
// at a frequency without a threshold is ignored.
bool target_level_into(const Fitting_Config* config, const Level_List* ratios, Level_List* out) {
    if (config == nullptr || ratios == nullptr || out == nullptr) return false;
    const Level_List* threshold = list_of(config->threshold_spl);
    const Level_List* unsmoothed = list_of(config->threshold_spl_unsmoothed);
    const Level_List* hl = list_of(config->threshold_hl);
    const Level_List* range = config->dynamic_range;
    if (threshold == nullptr || range == nullptr || hl == nullptr || unsmoothed == nullptr) {
        return false;
    }
    for (const Element* e = level_list_first(threshold); e; e = level_list_next(threshold, e)) {
        const std::uint16_t f = e->frequency;
        double d = 0.0, r = 0.0, h = 0.0;
        if (!value_at(range, f, &d) || !value_at(ratios, f, &r) || !value_at(hl, f, &h)) continue;
        // With r = 0.25, exponent 1.5, d = 40 and a threshold of 60 the level is 0.125 * 40 + 60 =
        // 65; a ratio of -0.25 gives 55, below threshold.
        double level = signed_power(r, stage_exponent(f, h)) * d + e->level;
        double floor_level = 0.0;
        // For clients who are not adults the unsmoothed threshold is the lowest target allowed: 65
        // against an unsmoothed 68 becomes 68. Where that list has no value, the level stands as
        // computed.
        if (!is_adult(config) && value_at(unsmoothed, f, &floor_level)) {
            level = std::fmax(floor_level, level);
        }
        if (!put(out, f, level)) return false;
    }
    return true;
}

// The target list is released to the caller only once every frequency has been stored; on failure
// the pointer frees it.
Level_List* target_level(const Fitting_Config* config, const Level_List* ratios) {
    if (config == nullptr || ratios == nullptr) return nullptr;
    Level_List_Ptr result(level_list_create());
    if (!result || !target_level_into(config, ratios, result.get())) return nullptr;
    return result.release();
}

}  // namespace kelvra
