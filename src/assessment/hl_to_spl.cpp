#include "assessment/hl_to_spl.h"

#include "assessment/audiogram_record.h"
#include "assessment/ucl_prediction.h"
#include "levels/frequency_grids.h"
#include "levels/local_level_list.h"
#include "store/derived_lists.h"
#include "store/named_tables.h"
#include "transforms/transform_lists.h"

namespace kelvra {
namespace {

using Converter = Status (*)(const Typed_Record*, Unit_Level_List*);

// `list` in ear-canal SPL: lists already in reSPL are kept, others go
// through `convert`. False when the conversion fails.
bool ensure_spl(const Typed_Record* audiogram, Unit_Level_List* list, Converter convert) {
    if (unit_level_list_unit(list) == unit_tag_reSPL()) return true;
    return convert(audiogram, list) == STATUS_OK;
}

// `list` in ear-canal SPL in place, optionally re-gridded, capped; false
// when the conversion or the re-grid fails.
bool to_spl_capped(const Typed_Record* audiogram, Unit_Level_List* list, Converter convert,
                   bool regrid) {
    if (!ensure_spl(audiogram, list, convert)) return false;
    if (regrid && level_list_resample_all(list->list) != STATUS_OK) return false;
    level_list_limit(list->list, SPL_CAP_DB);
    return true;
}

// The thresholds in ear-canal SPL at their own frequencies, capped; or null.
Unit_Level_List* threshold_spl_capped(const Typed_Record* audiogram) {
    Unit_Level_List_Ptr thresholds(audiogram_thresholds(audiogram));
    if (!thresholds) return nullptr;
    if (!to_spl_capped(audiogram, thresholds.get(), audiogram_thresholds_to_spl, false)) {
        return nullptr;
    }
    return thresholds.release();
}

// The audiogram's UCL `given` in ear-canal SPL, capped, optionally
// re-gridded; or null.
Unit_Level_List* ucl_spl(const Typed_Record* audiogram, Unit_Level_List* given, Converter convert,
                         bool regrid) {
    Unit_Level_List_Ptr ucl(given);
    if (!ucl) return nullptr;
    if (!to_spl_capped(audiogram, ucl.get(), convert, regrid)) return nullptr;
    return ucl.release();
}

}  // namespace

Unit_Level_List* audiogram_threshold_spl(const Typed_Record* audiogram) {
    return threshold_spl_capped(audiogram);
}

Unit_Level_List* audiogram_ucl_spl(const Typed_Record* audiogram) {
    return ucl_spl(audiogram, audiogram_ucl(audiogram), audiogram_ucl_to_spl, true);
}

Unit_Level_List* audiogram_ucl_spl(const Typed_Record* audiogram, const Unit_Level_List* prepared) {
    return ucl_spl(audiogram, audiogram_ucl_from(audiogram, prepared), audiogram_ucl_to_spl, true);
}

Unit_Level_List* audiogram_ucl_spl_raw(const Typed_Record* audiogram) {
    return ucl_spl(audiogram, audiogram_ucl(audiogram), audiogram_thresholds_to_spl, false);
}

const Level_List* audiogram_spl_report(const Typed_Record* audiogram, Spl_Report which,
                                       Level_List* scratch, Unit_Level_List_Ptr* made) {
    if (audiogram == nullptr) return nullptr;
    const bool threshold = which == Spl_Report::THRESHOLD;
    const bool regrid = which == Spl_Report::UCL;
    const Converter convert = regrid ? audiogram_ucl_to_spl : audiogram_thresholds_to_spl;
    const Unit_Level_List* held = threshold ? audiogram->thresholds_held() : audiogram->ucl_held();
    if (held == nullptr) {
        if (threshold) return nullptr;
        // A predicted UCL is made for the call.
        made->reset(ucl_spl(audiogram, audiogram_ucl(audiogram), convert, regrid));
        return *made ? (*made)->list : nullptr;
    }
    // The kept levels are converted in `scratch`, seen as a list with their
    // unit (the conversion works in place, so the record's own list inside
    // `view` is never used).
    Unit_Level_List view;
    view.list = scratch;
    view.unit = held->unit;
    if (transform_list_assign(scratch, held->list) != STATUS_OK) return nullptr;
    return to_spl_capped(audiogram, &view, convert, regrid) ? scratch : nullptr;
}

Status pure_tone_average(const Unit_Level_List* thresholds, double* pta) {
    if (pta == nullptr || thresholds == nullptr) return STATUS_MISSING;
    double sum = 0.0;
    int counted = 0;
    for (int i = 0; i < kelvra::PURETONE_AVERAGE_FREQUENCY_COUNT; ++i) {
        double level = 0.0;
        if (level_list_get(thresholds->list, kelvra::PURETONE_AVERAGE_FREQUENCIES[i], &level) !=
            STATUS_OK) {
            continue;
        }
        sum += level;
        ++counted;
    }
    if (counted == 0) return STATUS_NOT_POSSIBLE;
    *pta = sum / counted;
    return STATUS_OK;
}

Status audiogram_pta_spl(const Typed_Record* audiogram, double* pta) {
    if (pta == nullptr) return STATUS_MISSING;
    Unit_Level_List_Ptr thresholds(threshold_spl_capped(audiogram));
    if (!thresholds) return STATUS_NOT_POSSIBLE;
    // With fewer than two points the list stays as it is and is still used;
    // a re-grid that ran out of memory would change the average, so it fails.
    if (level_list_resample_all(thresholds->list) == STATUS_OUT_OF_MEMORY) {
        return STATUS_OUT_OF_MEMORY;
    }
    return pure_tone_average(thresholds.get(), pta);
}

Status spl_to_hl(Unit_Level_List* list) {
    if (list == nullptr) return STATUS_MISSING;
    const Tag unit = unit_level_list_unit(list);
    if (unit != unit_tag_reSPL()) return unit == unit_tag_HL() ? STATUS_OK : STATUS_NOT_POSSIBLE;

    if (list->list == nullptr) return STATUS_MISSING;
    const Level_Table table(Table::HL_TO_SPL);
    if (!table) {
        level_list_clear(list->list);
        return STATUS_NOT_POSSIBLE;  // left empty, still reSPL
    }
    // Worked out on the stack, then copied over the list: no copy of it.
    Local_Level_List hl;
    if (level_list_combine(level_difference, list->list, table.get(), hl.get()) != STATUS_OK ||
        transform_list_assign(list->list, hl.get()) != STATUS_OK) {
        level_list_clear(list->list);
        return STATUS_OUT_OF_MEMORY;
    }
    unit_level_list_set_unit(list, unit_tag_HL());
    return STATUS_OK;
}

Unit_Level_List* spl_to_sound_field(const Unit_Level_List* list) {
    if (list == nullptr || unit_level_list_unit(list) != unit_tag_reSPL()) return nullptr;
    const Level_Table table(Table::SOUND_FIELD_0);
    if (!table) return nullptr;
    Unit_Level_List_Ptr out(unit_level_list_create(unit_tag_SF()));
    if (!out) return nullptr;
    if (level_list_combine(level_difference, list->list, table.get(), out->list) != STATUS_OK) {
        return nullptr;
    }
    return out.release();
}

namespace {

// The average-adult ear-canal SPL of 0 dB HL as a reSPL list, or null.
Unit_Level_List* normal_threshold_spl() {
    const Level_Table table(Table::HL_TO_SPL);
    if (!table) return nullptr;
    return unit_level_list_make(unit_tag_reSPL(), table.get());
}

Unit_Level_List* make_normal_threshold_sound_field() {
    Unit_Level_List_Ptr normal(normal_threshold_spl());
    if (!normal) return nullptr;
    return spl_to_sound_field(normal.get());
}

Unit_Level_List* make_normal_ucl_sound_field() {
    Unit_Level_List_Ptr normal(normal_threshold_spl());
    if (!normal) return nullptr;
    Unit_Level_List_Ptr ucl(predict_ucl(normal.get(), 0.0));
    if (!ucl) return nullptr;
    // With fewer than two points the prediction is used as it is.
    if (level_list_resample_all(ucl->list) == STATUS_OUT_OF_MEMORY) return nullptr;
    return spl_to_sound_field(ucl.get());
}

Unit_Level_List* (*maker(Derived_List which))() {
    return which == Derived_List::NORMAL_UCL_SOUND_FIELD ? make_normal_ucl_sound_field
                                                         : make_normal_threshold_sound_field;
}

// A sound-field list that depends on the tables only, as a copy of its own.
Unit_Level_List* derived_sound_field(Derived_List which) {
    const Normal_Sound_Field levels(which);
    return levels.get() != nullptr ? unit_level_list_make(unit_tag_SF(), levels.get()) : nullptr;
}

}  // namespace

Unit_Level_List* normal_threshold_sound_field() {
    return derived_sound_field(Derived_List::NORMAL_THRESHOLD_SOUND_FIELD);
}

Unit_Level_List* normal_ucl_sound_field() {
    return derived_sound_field(Derived_List::NORMAL_UCL_SOUND_FIELD);
}

Normal_Sound_Field::Normal_Sound_Field(Derived_List which) noexcept : slot_(which) {
    list_ = slot_.kept();
    if (list_ != nullptr) return;
    made_.reset(maker(which)());
    if (!made_) return;
    slot_.keep(made_->list);
    list_ = made_->list;
}

}  // namespace kelvra
