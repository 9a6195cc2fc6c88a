// Compression and expansion thresholds: from the client's threshold through
// the coefficient tables, or the caller's own values.
#include <cmath>

#include "levels/local_level_list.h"
#include "prescription/formulas.h"
#include "prescription/formulas_support.h"
#include "signals/signal_record.h"
#include "store/named_tables.h"

namespace kelvra {

using namespace formulas;

namespace {

// Shifts every level so that the list's overall level becomes `overall`, when
// a target level was given and the list's overall level can be computed.
void shift_to_overall(Level_List* list, double overall) {
    if (!has_value(overall)) return;
    double current = 0.0;
    if (level_list_overall(list, &current) != STATUS_OK || !std::isfinite(current)) return;
    level_list_add_offset(list, overall - current);
}

// Interpolates onto every valid frequency; a list too short to interpolate is
// kept as it is. False only when memory runs out.
bool on_every_frequency(Level_List* list) {
    return level_list_resample_all(list) != STATUS_OUT_OF_MEMORY;
}

// The caller's own values into the empty list `out`, as a copy of them
// would hold them (with their stored overall level).
bool copy_levels(const Level_List* source, Level_List* out) {
    if (level_list_append_all(source, out) != STATUS_OK) return false;
    out->overall = source->overall;
    return true;
}

}  // namespace

bool ct_from_threshold_into(const Fitting_Config* config, std::uint16_t age, Level_List* ct) {
    if (config == nullptr || ct == nullptr) return false;
    const Level_List* threshold = list_of(config->threshold_spl);
    const Level_List* normal = list_of(config->normal_threshold_sf);
    if (threshold == nullptr || normal == nullptr) return false;
    const Level_Table speech(speech_spectrum(age, speech_level_tag_Conversation()));
    const Level_Table constant(Table::CT_CONSTANT);
    const Level_Table x1(Table::CT_X);
    const Level_Table x2(Table::CT_X2);
    const Level_Table x3(Table::CT_X3);
    if (!speech || !constant || !x1 || !x2 || !x3) return false;
    const double boost = config->band_importance != nullptr ? 10.0 : 0.0;
    for (const Element* e = level_list_first(threshold); e; e = level_list_next(threshold, e)) {
        const std::uint16_t f = e->frequency;
        double n = 0.0, k0 = 0.0, k1 = 0.0, k2 = 0.0, k3 = 0.0, lt = 0.0;
        if (!value_at(normal, f, &n) || !value_at(constant.get(), f, &k0) ||
            !value_at(x1.get(), f, &k1) || !value_at(x2.get(), f, &k2) ||
            !value_at(x3.get(), f, &k3) || !value_at(speech.get(), f, &lt)) {
            continue;
        }
        // The cubic holds between 15.5 and 105.5 dB SPL only.
        double x = std::fmin(e->level, 105.5);
        if (!(x > 15.5)) x = 15.5;
        double y = (k2 * std::pow(x, 2.0) + (k1 * x + k0)) + k3 * std::pow(x, 3.0);
        y = std::fmax(y, n + 15.0);
        if (!put(ct, f, std::fmin(lt + 10.0, y + boost))) return false;
    }
    return true;
}

Level_List* ct_from_threshold(const Fitting_Config* config, std::uint16_t age) {
    Level_List_Ptr ct(config != nullptr ? level_list_create() : nullptr);
    if (!ct || !ct_from_threshold_into(config, age, ct.get())) return nullptr;
    return ct.release();
}

bool compression_threshold_into(const Fitting_Config* config, std::uint16_t age, Level_List* out) {
    if (config == nullptr || out == nullptr) return false;
    if (config->ct_list != nullptr) return copy_levels(config->ct_list, out);
    if (!ct_from_threshold_into(config, age, out)) return false;
    shift_to_overall(out, config->ct_overall);
    return on_every_frequency(out);
}

Level_List* compression_threshold(const Fitting_Config* config, std::uint16_t age) {
    if (config == nullptr) return nullptr;
    if (config->ct_list != nullptr) return level_list_copy(config->ct_list);
    Level_List_Ptr ct(level_list_create());
    if (!ct || !compression_threshold_into(config, age, ct.get())) return nullptr;
    return ct.release();
}

Level_List* expansion_threshold(const Fitting_Config* config, std::uint16_t age) {
    return expansion_threshold_from(config, age, nullptr);
}

bool expansion_threshold_into(const Fitting_Config* config, std::uint16_t age,
                              const Level_List* compression, Level_List* et) {
    if (config == nullptr || et == nullptr) return false;
    if (config->et_list != nullptr) return copy_levels(config->et_list, et);
    const Level_Table soft(speech_spectrum(age, speech_level_tag_Soft()));
    Level_List_Ptr computed(compression == nullptr ? compression_threshold(config, age) : nullptr);
    const Level_List* ct = compression != nullptr ? compression : computed.get();
    if (ct && soft) {
        for (const Element* e = level_list_first(ct); e; e = level_list_next(ct, e)) {
            double s = 0.0;
            if (!value_at(soft.get(), e->frequency, &s)) continue;
            // Always at least 1 dB below the compression threshold.
            if (!put(et, e->frequency, std::fmin(e->level - 1.0, s - 10.0))) return false;
        }
    }
    shift_to_overall(et, config->et_overall);
    return on_every_frequency(et);
}

Level_List* expansion_threshold_from(const Fitting_Config* config, std::uint16_t age,
                                     const Level_List* compression) {
    if (config == nullptr) return nullptr;
    if (config->et_list != nullptr) return level_list_copy(config->et_list);
    Level_List_Ptr et(level_list_create());
    if (!et || !expansion_threshold_into(config, age, compression, et.get())) return nullptr;
    return et.release();
}

}  // namespace kelvra
