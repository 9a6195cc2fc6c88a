// Real-ear to coupler correction of the targets, stage by stage, plus the
// vent effect.
#include "hearing_aid/hearing_aid_correction.h"

#include <algorithm>

#include "hearing_aid/style_data.h"
#include "hearing_aid/vent_record.h"
#include "levels/local_level_list.h"
#include "prescription/target_record.h"
#include "store/named_tables.h"
#include "transforms/recd.h"
#include "transforms/typed_record.h"

namespace kelvra {
namespace {

bool level_at(const Level_List* list, std::uint16_t frequency, double* level) {
    return level_list_get(list, frequency, level) == STATUS_OK;
}

// Position of `frequency` in the record's targets, or false. `from` is where
// the search starts and is moved on: asked for ascending frequencies, the
// targets (which ascend) are walked once.
bool target_position(const Target_Record* record, std::uint16_t frequency, std::uint32_t* from,
                     std::uint32_t* at) {
    const Level_List* targets = record->targets;
    std::uint32_t i = *from;
    while (i < targets->count && targets->elements[i].frequency < frequency) ++i;
    *from = i;
    if (i == targets->count || targets->elements[i].frequency != frequency) return false;
    *at = i;
    return true;
}

}  // namespace

Level_List* coupler_correction(const Target_Record* record, Style style, const Typed_Record* recd) {
    if (record == nullptr || recd == nullptr) return nullptr;
    const Tag coupling = style_coupling(style);
    Tag recd_tip = nullptr;
    if (coupling == nullptr || recd_coupling(recd, &recd_tip) != STATUS_OK ||
        recd_tip != coupling) {
        return nullptr;
    }
    const Level_Table mle(style_mle(style));
    // The coupler RECD is re-gridded here and read here only: it is made on
    // the stack, from the record's values where it holds them so.
    Local_Level_List local;
    Level_List* coupler = local.get();
    if (!mle || coupler == nullptr) return nullptr;
    const Level_List* view = style_recd_coupler_view(recd, style, coupler);
    if (view == nullptr) return nullptr;
    // The empty list on the stack has no storage of its own to lose: it is
    // made a copy of the record's values in one step.
    if (view != coupler && level_list_init_copy(coupler, view) != STATUS_OK) return nullptr;
    // A single point stays as it is; a re-grid that runs out of memory
    // gives no correction rather than one at the measured points only.
    if (coupler->count >= 2 && level_list_resample_all(coupler) != STATUS_OK) return nullptr;
    const Level_Table depth(style_depth_correction(style));

    Level_List_Ptr result(level_list_create());
    if (!result) return nullptr;
    const bool has_stages = record->stage_codes != nullptr && record->targets != nullptr;
    std::uint32_t from = 0;  // the coupler's frequencies ascend
    for (std::uint32_t i = 0; i < coupler->count; ++i) {
        const std::uint16_t f = coupler->elements[i].frequency;
        const double r = coupler->elements[i].level;
        double m = 0.0;
        if (!level_at(mle.get(), f, &m)) continue;
        double d = 0.0;
        if (!level_at(depth.get(), f, &d)) d = 0.0;
        std::uint32_t at = 0;
        if (!has_stages || !target_position(record, f, &from, &at) || at >= record->stage_count) {
            continue;
        }
        double value = 0.0;
        switch (record->stage_codes[at]) {
            case STAGE_EXPANSION:
            case STAGE_LINEAR:
                value = m + r + d;
                break;
            case STAGE_COMPRESSION: {
                double cr = 0.0;
                if (!level_at(record->compression_ratio, f, &cr)) continue;
                value = std::max(m / cr, 0.0) + r + d;
                break;
            }
            case STAGE_LIMITING:
                value = r + d;
                break;
            default:
                continue;
        }
        if (level_list_set(result.get(), f, value) != STATUS_OK) return nullptr;
    }
    return result.release();
}

Level_List* hearing_aid_correction(const Target_Record* record, Style style,
                                   const Vent_Record* vent, const Typed_Record* reug,
                                   const Typed_Record* recd) {
    if (record == nullptr || reug == nullptr || recd == nullptr) return nullptr;
    Level_List_Ptr correction(coupler_correction(record, style, recd));
    if (!correction) return nullptr;
    if (vent == nullptr) return correction.release();
    // No vent effect counts as zero only when it is not available, not
    // when memory ran out while it was computed. The effect is read here
    // only, so it is made on the stack.
    Local_Level_List effect;
    bool found = false;
    if (!effect || vent_effect_into(record, vent, reug, effect.get(), &found) != STATUS_OK) {
        return nullptr;
    }
    if (!found) return correction.release();
    for (std::uint32_t i = 0; i < correction->count; ++i) {
        double v = 0.0;
        if (level_at(effect.get(), correction->elements[i].frequency, &v)) {
            correction->elements[i].level += v;
        }
    }
    return correction.release();
}

}  // namespace kelvra
