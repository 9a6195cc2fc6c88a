// The reports that read the assessment, the input-signal copy or reference
// tables only (not the fitting result).
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>

#include "assessment/assessment_record.h"
#include "assessment/hl_to_spl.h"
#include "hearing_aid/style_data.h"
#include "levels/frequency_grids.h"
#include "levels/local_level_list.h"
#include "public/facade.h"
#include "store/named_tables.h"
#include "transforms/recd.h"
#include "transforms/redd.h"
#include "transforms/reug.h"
#include "transforms/transform_lists.h"
#include "transforms/typed_record.h"

namespace Tarvik {

using kelvra::Typed_Record_Ptr;
using kelvra::Unit_Level_List_Ptr;

namespace {

// Whether the list holds exactly the valid frequencies, which a re-grid
// leaves as they are.
bool on_valid_grid(const kelvra::Level_List* list) {
    if (list->count != static_cast<std::uint32_t>(kelvra::ALL_VALID_FREQUENCY_COUNT)) return false;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        if (list->elements[i].frequency != kelvra::ALL_VALID_FREQUENCIES[i]) return false;
    }
    return true;
}

// Transform values as reported: on every valid frequency when there are at
// least two points to interpolate between, else as they are. A re-grid that
// runs out of memory reports nothing rather than the raw points. `values`
// may be `scratch`, which the re-grid uses.
void write_transform(const kelvra::Level_List* values, kelvra::Level_List* scratch,
                     DataContainer* out) {
    // Values on every valid frequency (tables mostly) are reported as they are.
    if (kelvra::level_list_count(values) >= 2 && !on_valid_grid(values)) {
        const bool regridded = (values == scratch || kelvra::transform_list_assign(
                                                         scratch, values) == kelvra::STATUS_OK) &&
                               kelvra::level_list_resample_all(scratch) == kelvra::STATUS_OK &&
                               kelvra::level_list_count(scratch) ==
                                   static_cast<std::uint32_t>(NUMBER_OF_ALL_VALID_FREQUENCIES);
        values = regridded ? scratch : nullptr;
    }
    kelvra::copy_to_container(values, out);
}

// The predicted transform of a type for an age and procedure, as its values:
// worked out in `scratch`, no record made for it.
const kelvra::Level_List* predicted_values(std::uint16_t age, kelvra::Transform_Type type,
                                           kelvra::Procedure procedure,
                                           kelvra::Level_List* scratch) {
    switch (type) {
        case kelvra::Transform_Type::RECD:
        case kelvra::Transform_Type::AID_RECD:
            return kelvra::recd_predicted_view(age, kelvra::procedure_coupling(procedure),
                                               kelvra::procedure_coupler(procedure), scratch);
        case kelvra::Transform_Type::REDD:
            return kelvra::redd_average_into(scratch) == kelvra::STATUS_OK ? scratch : nullptr;
        case kelvra::Transform_Type::REUG:
            return kelvra::reug_predicted_into(age, kelvra::procedure_azimuth(procedure),
                                               scratch) == kelvra::STATUS_OK
                       ? scratch
                       : nullptr;
        default:
            return nullptr;
    }
}

// The audiogram's levels in ear-canal SPL, worked out on the stack from
// the lists it keeps.
void report_spl(const kelvra::Typed_Record* audiogram, kelvra::Spl_Report which,
                DataContainer* out) {
    kelvra::Local_Level_List scratch;
    Unit_Level_List_Ptr made;
    kelvra::copy_to_container(kelvra::audiogram_spl_report(audiogram, which, scratch.get(), &made),
                              out);
}

}  // namespace

void Kelvra::report_assessment_data(DataContainer* threshold, DataContainer* ucl) const {
    const bool want_threshold = kelvra::report_open(threshold);
    const bool want_ucl = kelvra::report_open(ucl);
    if (m_assessment == nullptr || !(want_threshold || want_ucl)) return;
    // A transform that could not be attached for want of memory would leave
    // the one defined before in place: report nothing rather than convert
    // with it.
    if (kelvra::assessment_attach_transform(m_assessment) == kelvra::STATUS_OUT_OF_MEMORY) return;
    if (want_threshold)
        report_spl(m_assessment->audiogram, kelvra::Spl_Report::THRESHOLD, threshold);
    if (want_ucl) report_spl(m_assessment->audiogram, kelvra::Spl_Report::UCL_RAW, ucl);
}

void Kelvra::report_ucl(DataContainer* out) const {
    if (!kelvra::report_open(out, DataContainer::reSPL) || m_assessment == nullptr) return;
    if (kelvra::assessment_attach_transform(m_assessment) == kelvra::STATUS_OUT_OF_MEMORY) return;
    report_spl(m_assessment->audiogram, kelvra::Spl_Report::UCL, out);
}

void Kelvra::report_assessment_transform(DataContainer* out) const {
    if (!kelvra::report_open(out)) return;
    if (m_assessment != nullptr) {
        // The transform attached to the audiogram is the one selected for it:
        // read there rather than selected (and predicted) again.
        const kelvra::Typed_Record* transform = nullptr;
        Typed_Record_Ptr selected;
        if (kelvra::assessment_attach_transform(m_assessment) == kelvra::STATUS_OK) {
            transform = m_assessment->audiogram->transform_held();
        }
        if (transform == nullptr) {
            selected.reset(kelvra::assessment_select_transform(m_assessment));
            transform = selected.get();
        }
        kelvra::Local_Level_List scratch;
        write_transform(kelvra::transform_values_view(transform, scratch.get()), scratch.get(),
                        out);
    }
    // The unit follows the levels.
    out->set_unit(DataContainer::reSPL);
}

void Kelvra::report_input_signal(DataContainer* real_ear, DataContainer* sound_field) const {
    // Without a signal copy the caller's containers are not touched at all.
    if (m_inputSignal == nullptr) return;
    if (real_ear != nullptr) {
        real_ear->clear();
        m_inputSignal->real_ear_level(real_ear);
    }
    if (sound_field != nullptr) {
        sound_field->clear();
        m_inputSignal->soundfield_level(sound_field);
    }
}

void Kelvra::report_mic_location_effect(DataContainer* out, Hearing_Aid_Style style) const {
    const auto engine_style = kelvra::check_style(style);
    if (!kelvra::report_open(out)) return;
    const kelvra::Level_Table mle(kelvra::style_mle(engine_style));
    kelvra::copy_to_container(mle.get(), out);
}

void Kelvra::report_normal_hearing(DataContainer* threshold, DataContainer* ucl) const {
    // Copied straight from where the store keeps them.
    if (kelvra::report_open(threshold)) {
        const kelvra::Normal_Sound_Field levels(kelvra::Derived_List::NORMAL_THRESHOLD_SOUND_FIELD);
        kelvra::copy_to_container(levels.get(), threshold);
    }
    if (kelvra::report_open(ucl)) {
        const kelvra::Normal_Sound_Field levels(kelvra::Derived_List::NORMAL_UCL_SOUND_FIELD);
        kelvra::copy_to_container(levels.get(), ucl);
    }
}

void Kelvra::report_predicted_transform(DataContainer* out, Acoustic_Transform_Type type,
                                        Acoustic_Transform_Procedures procedure) {
    if (!kelvra::report_open(out, DataContainer::NONE)) return;
    const auto engine_type = kelvra::check_transform_type(type);
    const auto engine_procedure = kelvra::check_procedure(procedure);
    // The object's current age, not the one the assessment was defined with.
    kelvra::Local_Level_List scratch;
    write_transform(predicted_values(m_age, engine_type, engine_procedure, scratch.get()),
                    scratch.get(), out);
}

}  // namespace Tarvik
