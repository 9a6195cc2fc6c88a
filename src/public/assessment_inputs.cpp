// The fitting class's assessment inputs: the audiogram and measured transforms.
#include <tarvik/kelvra.h>

#include "assessment/assessment_record.h"
#include "fitting/fitting_result.h"
#include "public/container_levels.h"
#include "public/facade.h"

namespace Tarvik {

using kelvra::Unit_Level_List_Ptr;

namespace {

// A container with levels whose conversion still gave none: memory ran out.
bool conversion_failed(const DataContainer* container, const kelvra::Unit_Level_List* list) {
    return list == nullptr && kelvra::holds_finite_level(container);
}

}  // namespace

void Kelvra::define_assessment(Transducer_Type transducer, const DataContainer* threshold,
                               const DataContainer* second, const DataContainer* third) {
    const auto engine_transducer = kelvra::check_transducer(transducer);
    // Any INVALID_UNIT is thrown here, before the old assessment is touched.
    Unit_Level_List_Ptr thresholds(kelvra::container_to_unit_list(threshold));
    Unit_Level_List_Ptr second_list(kelvra::container_to_unit_list(second));
    Unit_Level_List_Ptr third_list(kelvra::container_to_unit_list(third));

    kelvra::assessment_free(m_assessment);
    m_assessment = nullptr;
    kelvra::fitting_result_assessment_changed(m_result);
    // A list lost to memory exhaustion would silently drop the caller's UCL
    // or bone conduction; such an assessment is not built at all.
    // (Evoked-response assessments do not use the third list.)
    const bool third_used = engine_transducer != kelvra::Transducer::ABR_FOAMTIP &&
                            engine_transducer != kelvra::Transducer::ABR_EARMOLD;
    if (conversion_failed(second, second_list.get()) ||
        (third_used && conversion_failed(third, third_list.get()))) {
        return;
    }
    // The record keeps the lists made here from the caller's containers.
    m_assessment = kelvra::assessment_create_taking(m_age, engine_transducer, std::move(thresholds),
                                                    std::move(second_list), std::move(third_list));
}

void Kelvra::define_transform(Acoustic_Transform_Type type, const DataContainer* values,
                              Acoustic_Transform_Procedures procedure) {
    if (values == nullptr) return;
    const auto engine_type = kelvra::check_transform_type(type);
    const auto engine_procedure = kelvra::check_procedure(procedure);
    // The status is not looked at: without an assessment, levels or tables the
    // call simply has no effect.
    const kelvra::Level_List* given = kelvra::container_level_list(values);
    kelvra::Level_List_Ptr levels(kelvra::finite_level_list(given));
    if (given != nullptr && !levels) return;  // out of memory: no effect
    kelvra::fitting_result_assessment_changed(m_result);
    // A container whose every level is non-finite holds no transform.
    kelvra::assessment_define_transform(
        m_assessment, kelvra::level_list_count(levels.get()) > 0 ? levels.get() : nullptr,
        engine_type, engine_procedure);
}

}  // namespace Tarvik
