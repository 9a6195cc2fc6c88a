// Gain of a linear circuit, and the output prescribed for a loud pure tone.
#include <cmath>

#include "prescription/formulas.h"
#include "prescription/formulas_support.h"
#include "store/named_tables.h"

namespace kelvra {

using namespace formulas;

// Places 70 dB speech within the normal range, maps that position onto the client's range and
// subtracts the speech level. With s70 = 50, n = 10, m = 100, c = 0 and a band weight of 1, r is
// 0.4; for h = 20 (exponent 1), d = 60 and a threshold of 40 the output is 64, so the gain is 14.
bool linear_gain_into(const Fitting_Config* config, Level_List* gain) {
    if (config == nullptr || gain == nullptr) return false;
    const Level_List* threshold = list_of(config->threshold_spl);
    const Level_List* hl = list_of(config->threshold_hl);
    const Level_List* normal = list_of(config->normal_threshold_sf);
    const Level_List* normal_range = config->normal_dynamic_range;
    const Level_List* range = config->dynamic_range;
    const Level_List* bolt = config->bolt;
    // ucl_spl only has to be present; its values enter through `bolt` and `range`.
    if (threshold == nullptr || hl == nullptr || config->ucl_spl == nullptr || bolt == nullptr ||
        normal_range == nullptr || range == nullptr) {
        return false;
    }
    const Level_Table speech70(Table::LTASS_70);
    if (!speech70) return false;
    const double c = config->client_offset;
    for (const Element* e = level_list_first(threshold); e; e = level_list_next(threshold, e)) {
        const std::uint16_t f = e->frequency;
        double h = 0.0, n = 0.0, s70 = 0.0, b = 0.0, m = 0.0, d = 0.0;
        if (!value_at(hl, f, &h) || !value_at(normal, f, &n) ||
            !value_at(speech70.get(), f, &s70) || !value_at(bolt, f, &b) ||
            !value_at(normal_range, f, &m) || !value_at(range, f, &d)) {
            continue;
        }
        // Written as a negation so that a range that is not a number is skipped too.
        if (!(d >= 10.0)) continue;  // too narrow a range for a linear fitting
        if (c + m == 0.0) continue;
        double r = (s70 - c - n) / (c + m) * band_weight(config, f);
        // The cap comes before the exponent: at 1.5, a ratio of 0.5 becomes about 0.35, so the
        // output lies at most 35% of the range above threshold.
        if (r > 0.5) r = 0.5;
        const double output = std::fmin(b, signed_power(r, stage_exponent(f, h)) * d + e->level);
        if (!put(gain, f, output - s70)) return false;
    }
    // The lowest band never gets more gain than the next one up.
    double g200 = 0.0, g250 = 0.0;
    // This needs both finished gains, so it follows the loop: 12 dB at 200 Hz and 9 dB at 250 Hz
    // become 9 and 9. If either is missing, nothing changes.
    if (value_at(gain, 200, &g200) && value_at(gain, 250, &g250) && g200 > g250) {
        put(gain, 200, g250);
    }
    return true;
}

// A partly filled list is freed with the pointer, so the caller gets a complete result or null.
Level_List* linear_gain(const Fitting_Config* config) {
    Level_List_Ptr gain(config != nullptr ? level_list_create() : nullptr);
    if (!gain || !linear_gain_into(config, gain.get())) return nullptr;
    return gain.release();
}

// Unlike linear_gain_into, this uses no band weight and no cap on the ratio, limits the output by
// UCL instead of bolt, and stores output levels, not gains.
bool tone_target_into(const Fitting_Config* config, double tone_level, Level_List* targets) {
    if (config == nullptr || targets == nullptr) return false;
    const Level_List* threshold = list_of(config->threshold_spl);
    const Level_List* ucl = list_of(config->ucl_spl);
    const Level_List* hl = list_of(config->threshold_hl);
    const Level_List* normal = list_of(config->normal_threshold_sf);
    const Level_List* normal_range = config->normal_dynamic_range;
    const Level_List* range = config->dynamic_range;
    if (threshold == nullptr || ucl == nullptr || hl == nullptr || normal == nullptr ||
        normal_range == nullptr || range == nullptr) {
        return false;
    }
    const Level_Table sound_field(Table::SOUND_FIELD_0);
    if (!sound_field) return false;
    const double c = config->client_offset;
    for (const Element* e = level_list_first(threshold); e; e = level_list_next(threshold, e)) {
        const std::uint16_t f = e->frequency;
        double h = 0.0, u = 0.0, n = 0.0, sf = 0.0, m = 0.0, d = 0.0;
        if (!value_at(hl, f, &h) || !value_at(ucl, f, &u) || !value_at(normal, f, &n) ||
            !value_at(sound_field.get(), f, &sf) || !value_at(normal_range, f, &m) ||
            !value_at(range, f, &d)) {
            continue;
        }
        // Guards the division: an offset of 20 on a normal range of 20 leaves no span to place the
        // tone in.
        if (m - c == 0.0) continue;
        // The offset raises the bottom of the range but not its top. With sf + n = 10 and m = 100,
        // a 90 dB tone gives 0.8 at c = 0, and 60 / 80 = 0.75 at c = 20.
        const double r = (tone_level - (sf + n + c)) / (m - c);
        // A ratio above 1 would go past the top of the client's range, and the minimum with UCL
        // holds it there.
        const double output = std::fmin(u, signed_power(r, stage_exponent(f, h)) * d + e->level);
        if (!put(targets, f, output)) return false;
    }
    return true;
}

Level_List* tone_target(const Fitting_Config* config, double tone_level) {
    Level_List_Ptr targets(config != nullptr ? level_list_create() : nullptr);
    if (!targets || !tone_target_into(config, tone_level, targets.get())) return nullptr;
    return targets.release();
}

}  // namespace kelvra
