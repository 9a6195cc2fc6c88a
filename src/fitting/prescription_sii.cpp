// The SII of a fitting result's last prescription: its speech signal in the
// sound field, unaided and raised by the insertion-gain targets, against the
// client's thresholds as hearing levels in the sound field.
#include "fitting/prescription_sii.h"

#include "fitting/fitting_result.h"
#include "prescription/fitting_config.h"
#include "prescription/verification_formats.h"
#include "signals/signal_record.h"
#include "speech_intelligibility/sii.h"
#include "speech_intelligibility/sii_bands.h"
#include "transforms/typed_record.h"

namespace kelvra {
namespace {

// The thresholds the prescription used, in ear-canal SPL, as hearing levels
// of this ear in the sound field: the ear-canal level less the client's open
// ear gain is the free-field level at threshold, and less the normal
// threshold in the sound field it is the hearing level. Both the speech
// (a sound-field spectrum plus insertion gain, which is relative to the same
// open ear) and the threshold thus stand in the same free-field frame. For
// an adult without a measured open-ear gain this is the adult-equivalent
// hearing level, ear-canal SPL less the average eardrum SPL at 0 dB HL.
Level_List* sound_field_hearing_levels(const Fitting_Result* result) {
    const Unit_Level_List* spl = result->assessment_threshold_spl;
    if (spl == nullptr || spl->list == nullptr || spl->unit != unit_tag_reSPL()) return nullptr;
    // The configuration holds the normal threshold in the sound field.
    const Unit_Level_List* normal =
        result->config != nullptr ? result->config->normal_threshold_sf : nullptr;
    Level_List_Ptr open_ear_copy;
    const Level_List* open_ear = transform_values_read(result->reug, &open_ear_copy);
    Level_List_Ptr out(level_list_create());
    if (normal == nullptr || !open_ear || !out) return nullptr;
    for (std::uint32_t i = 0; i < spl->list->count; ++i) {
        const Element& e = spl->list->elements[i];
        double gain = 0.0, zero = 0.0;
        if (!level_at(open_ear, e.frequency, &gain) ||
            !level_at(normal->list, e.frequency, &zero) ||
            level_list_set(out.get(), e.frequency, e.level - gain - zero) != STATUS_OK) {
            return nullptr;
        }
    }
    return out.release();
}

}  // namespace

bool prescription_sii(const Fitting_Result* result, Prescription_Sii* out) {
    if (out == nullptr || result == nullptr || result->target == nullptr ||
        result->signal == nullptr || result->reug == nullptr ||
        signal_record_type(result->signal) != signal_tag_SPEECH()) {
        return false;
    }
    Unit_Level_List_Ptr sound_field(signal_record_sound_field(result->signal));
    Level_List_Ptr real_ear(real_ear_targets(result->target));
    Level_List_Ptr gain(insertion_gain(real_ear.get(), result->signal, result->reug));
    Level_List_Ptr threshold(sound_field_hearing_levels(result));
    if (!sound_field) return false;

    Prescription_Sii levels;
    if (!levels_at_bands(sound_field->list, levels.speech) ||
        !levels_at_bands(gain.get(), levels.insertion_gain) ||
        !levels_at_bands(threshold.get(), levels.threshold)) {
        return false;
    }
    levels.binaural = result->binaural == value_of(Binaural_Type::BINAURAL);
    double aided[SII_BANDS];
    for (int i = 0; i < SII_BANDS; ++i) {
        levels.speech[i] -= SII_BANDWIDTH_DB[i];
        if (levels.binaural) levels.threshold[i] -= SII_BINAURAL_ADVANTAGE;
        aided[i] = levels.speech[i] + levels.insertion_gain[i];
    }
    levels.unaided = sii_index(levels.speech, nullptr, levels.threshold, nullptr);
    levels.aided = sii_index(aided, nullptr, levels.threshold, nullptr);
    if (levels.unaided == SII_NONE || levels.aided == SII_NONE) return false;
    *out = levels;
    return true;
}

}  // namespace kelvra
