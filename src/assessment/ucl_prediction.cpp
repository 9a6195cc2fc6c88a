/*
 * Prepares an audiogram's thresholds as capped ear-canal SPL and predicts a UCL from them. A
 * prediction runs in a fixed order: the prepared thresholds are made or borrowed, compared with
 * the bone levels for an air-bone gap, then put with that gap through a quadratic at each
 * frequency. The gap and the quadratic both expect ear-canal SPL, so unprepared thresholds would
 * give wrong levels without any error. The coefficients and the adult HL table are looked up anew
 * in each call.
 */
#include "assessment/ucl_prediction.h"

#include <algorithm>
#include <cmath>

#include "assessment/audiogram_record.h"
#include "levels/frequency_grids.h"
#include "store/named_tables.h"

namespace kelvra {
namespace {

// Same value as the constant in hl_to_spl.h; change both together, or prepared and reported
// thresholds would be capped differently.
constexpr double SPL_CAP_DB = 140.0;
// Gaps below this are not taken as conductive.
constexpr double MIN_AIR_BONE_GAP_DB = 10.0;
constexpr double MAX_GAP_RAISE_DB = 15.0;

}  // namespace

Unit_Level_List* audiogram_threshold_for_prescription(const Typed_Record* audiogram) {
    Unit_Level_List_Ptr t(audiogram_thresholds(audiogram));
    if (!t) return nullptr;
    // Smoothing works on the audiometric grid, so the list is brought to that grid first, and it
    // acts on the levels before the transform is added. A list already in reSPL skips all three
    // steps.
    if (t->unit != unit_tag_reSPL()) {
        if (level_list_resample_audiometric(t->list) != STATUS_OK ||
            level_list_smooth_audiometric(t->list) != STATUS_OK ||
            audiogram_thresholds_to_spl(audiogram, t.get()) != STATUS_OK) {
            return nullptr;
        }
    }
    if (level_list_resample_all(t->list) != STATUS_OK) return nullptr;
    level_list_limit(t->list, SPL_CAP_DB);
    return t.release();
}

Status air_bone_gap(const Unit_Level_List* prepared, const Unit_Level_List* bone, double* gap) {
    if (gap == nullptr) return STATUS_MISSING;
    *gap = 0.0;
    if (prepared == nullptr || bone == nullptr) return STATUS_OK;
    const Level_Table adult(Table::HL_TO_SPL);
    if (!adult) return STATUS_OK;
    Level_List_Ptr air_hl(level_list_create());
    if (!air_hl) return STATUS_OUT_OF_MEMORY;
    const Status combined =
        level_list_combine(level_difference, prepared->list, adult.get(), air_hl.get());
    if (combined == STATUS_OUT_OF_MEMORY) return STATUS_OUT_OF_MEMORY;
    if (combined != STATUS_OK) return STATUS_OK;  // a list without levels: no gap
    double sum = 0.0;
    int counted = 0;
    for (int i = 0; i < kelvra::PURETONE_AVERAGE_FREQUENCY_COUNT; ++i) {
        const std::uint16_t f = kelvra::PURETONE_AVERAGE_FREQUENCIES[i];
        double a = 0.0;
        double b = 0.0;
        // A frequency counts only when both lists hold it, so the divisor is the number of pairs
        // and not the size of the table.
        if (level_list_get(air_hl.get(), f, &a) != STATUS_OK ||
            level_list_get(bone->list, f, &b) != STATUS_OK) {
            continue;
        }
        sum += a - b;
        ++counted;
    }
    // Differences of 20 and 14 dB at two shared frequencies give 17; a mean of 9.9 becomes 0,
    // while exactly 10 is kept.
    const double mean = counted > 0 ? sum / counted : 0.0;
    *gap = mean < MIN_AIR_BONE_GAP_DB ? 0.0 : mean;
    return STATUS_OK;
}

Unit_Level_List* predict_ucl(const Unit_Level_List* thresholds, double gap) {
    if (thresholds == nullptr) return nullptr;
    const Level_Table c0(Table::UCL_CONSTANT);
    const Level_Table c1(Table::UCL_COEFF1);
    const Level_Table c2(Table::UCL_COEFF2);
    if (!c0 || !c1 || !c2) return nullptr;
    Unit_Level_List_Ptr out(unit_level_list_create(unit_tag_reSPL()));
    if (!out) return nullptr;
    // A gap of 40 dB raises the UCL by 10 dB; from 60 dB on, the raise stays at 15.
    const double raise = std::min(MAX_GAP_RAISE_DB, 0.25 * gap);
    for (const Element* e = level_list_first(thresholds->list); e != nullptr;
         e = level_list_next(thresholds->list, e)) {
        double k0 = 0.0;
        double k1 = 0.0;
        double k2 = 0.0;
        if (level_list_get(c0.get(), e->frequency, &k0) != STATUS_OK ||
            level_list_get(c1.get(), e->frequency, &k1) != STATUS_OK ||
            level_list_get(c2.get(), e->frequency, &k2) != STATUS_OK) {
            continue;
        }
        const double t = e->level;
        // The result is not capped here; audiogram_ucl_spl limits it afterwards. Regrouping the
        // sum could change the last bits of the result.
        const double ucl = (k2 * std::pow(t, 2.0) + raise) + (k1 * t + k0);
        if (level_list_set(out->list, e->frequency, ucl) != STATUS_OK) return nullptr;
    }
    return out.release();
}

Unit_Level_List* predict_record_ucl(const Typed_Record* audiogram, const Unit_Level_List* bone) {
    return predict_record_ucl(audiogram, bone, nullptr);
}

Unit_Level_List* predict_record_ucl(const Typed_Record* audiogram, const Unit_Level_List* bone,
                                    const Unit_Level_List* prepared) {
    Unit_Level_List_Ptr made;
    // `made` owns a list prepared here until the return; a list from the caller is only read and
    // stays the caller's.
    if (prepared == nullptr) {
        made.reset(audiogram_threshold_for_prescription(audiogram));
        prepared = made.get();
    }
    if (prepared == nullptr) return nullptr;
    // A gap lost to a shortage would read as no gap: no prediction then.
    double gap = 0.0;
    if (air_bone_gap(prepared, bone, &gap) != STATUS_OK) return nullptr;
    return predict_ucl(prepared, gap);
}

}  // namespace kelvra
