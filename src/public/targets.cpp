// The prescription call of the fitting class: gathers the options, builds
// the fitting result and writes the targets in the requested format.
#include <tarvik/channel_array.h>
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>
#include <tarvik/venting_correction.h>

#include <cmath>

#include "assessment/assessment_record.h"
#include "fitting/fitting_result.h"
#include "hearing_aid/vent_record.h"
#include "levels/cutoff_list.h"
#include "public/container_levels.h"
#include "public/facade.h"
#include "signals/signal_record.h"

namespace Tarvik {
namespace {

// A caller's optional threshold override: none for no container, a copy of
// its finite levels when it has any, otherwise an empty list carrying its
// overall level (or no level).
kelvra::Level_List* override_list(const DataContainer* container) {
    if (container == nullptr) return nullptr;
    if (kelvra::holds_finite_level(container)) {
        // An input signal lends its signal record, not its levels.
        return kelvra::finite_level_list(kelvra::container_level_list(container));
    }
    kelvra::Level_List_Ptr list(kelvra::level_list_create());
    if (!list) return nullptr;
    const double overall = container->overall_level();
    kelvra::level_list_set_overall_only(list.get(), overall == CONTAINER_NO_LEVEL
                                                        ? kelvra::ENGINE_NO_LEVEL
                                                        : kelvra::finite_overall(overall));
    return list.release();
}

// The caller's vent as an engine record, made in `record` (one of the
// caller's, read while it lives); none for a size outside 1 to 5.
const kelvra::Vent_Record* vent_record_of(const Venting_Correction* venting,
                                          kelvra::Vent_Record* record) {
    if (venting == nullptr) return nullptr;
    const int size = venting->get_vent_size();
    if (!kelvra::vent_record_init(record, kelvra::vent_size_tag(size))) return nullptr;
    if (size == Venting_Correction::VENT_CUSTOM || size == Venting_Correction::VENT_OPEN) {
        kelvra::Level_List_Ptr levels(
            kelvra::finite_level_list(kelvra::container_level_list(venting)));
        if (levels) kelvra::vent_record_set_correction(record, levels.get());
    }
    return record;
}

// Whether the list holds levels only, with a finite stored overall level:
// a copy without the non-finite ones would be the same.
bool all_finite(const kelvra::Level_List* list) {
    if (list->count == 0 || !std::isfinite(list->overall)) return false;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        if (!std::isfinite(list->elements[i].level)) return false;
    }
    return true;
}

// Whether the signal record is already what finite_signal makes of it.
bool already_finite(const kelvra::Signal_Record* signal) {
    return std::isfinite(signal->overall) &&
           (signal->levels == nullptr || all_finite(signal->levels));
}

// The caller's signal record with its non-finite levels dropped; none for
// none or when memory runs out. A record that keeps levels keeps a finite
// overall level as it is (a signal made from a level carries the level
// asked for); a non-finite one becomes the power sum of the levels left, as
// a signal of just those levels has it, which is minus infinity when they
// all lie at frequencies the sum leaves out (750, 1500, 3000 Hz). Only a
// record without levels takes a non-finite overall level as no level.
kelvra::Signal_Record* finite_signal(const kelvra::Signal_Record* signal) {
    kelvra::Signal_Record_Ptr copy(kelvra::signal_record_copy(signal));
    if (!copy) return nullptr;
    if (copy->levels != nullptr) {
        kelvra::Level_List_Ptr levels(kelvra::finite_level_list(copy->levels));
        if (!levels) return nullptr;
        kelvra::signal_record_drop_levels(copy.get());
        if (kelvra::level_list_count(levels.get()) > 0) {
            kelvra::signal_record_take_levels(copy.get(), levels.release());
        }
    }
    if (!std::isfinite(copy->overall)) {
        double overall = kelvra::ENGINE_NO_LEVEL;
        if (copy->levels == nullptr ||
            kelvra::level_list_overall(copy->levels, &overall) != kelvra::STATUS_OK) {
            overall = kelvra::ENGINE_NO_LEVEL;
        }
        copy->overall = overall;
    }
    return copy.release();
}

}  // namespace

void Kelvra::report_Kelvra_targets(DataContainer* targets, const Input_Signal* signal,
                                   Verification_Format format, Hearing_Aid_Style style,
                                   Program_Type program, Client_Type client, Binaural_Type binaural,
                                   Circuit_Type circuit, const Channel_Array* channels,
                                   const Venting_Correction* venting,
                                   const DataContainer* compression_override,
                                   const DataContainer* expansion_override) {
    if (targets == nullptr) return;
    // Engine steps give none when memory runs out, but a few optional parts
    // (a vent effect, a depth correction) then simply count as zero, which
    // would leave a plausible but wrong prescription. A call during which
    // any allocation failed therefore keeps no result and writes no targets,
    // also when it ends with an exception. The watch stays: those parts say
    // none, not STATUS_OUT_OF_MEMORY.
    struct Shortage_Guard {
        const kelvra::Shortage_Watch watch;
        kelvra::Fitting_Result*& result;
        DataContainer* targets;
        ~Shortage_Guard() {
            if (!watch.seen()) return;
            kelvra::fitting_result_free(result);
            result = nullptr;
            targets->clear();
            targets->set_unit(DataContainer::NONE);
        }
    } shortage{{}, m_result, targets};
    targets->clear();
    targets->set_unit(DataContainer::NONE);
    // The previous result is gone whatever this call does; a request that
    // differs from it in the signal only takes it over instead of building
    // the same configuration and rule again.
    kelvra::Fitting_Result_Ptr previous(m_result);
    m_result = nullptr;
    if (m_assessment == nullptr) return;

    delete m_inputSignal;
    m_inputSignal = signal != nullptr ? signal->copy() : nullptr;
    // The kept copy reports its levels later: non-finite ones are no level.
    if (m_inputSignal != nullptr) {
        for (int i = m_inputSignal->size() - 1; i >= 0; --i) {
            const element& e = (*m_inputSignal)[i];
            if (!std::isfinite(e.level)) m_inputSignal->erase(e.frequency);
        }
    }
    // The caller's record is read as it is when it holds finite levels only.
    const auto* given = signal != nullptr
                            ? static_cast<const kelvra::Signal_Record*>(signal->get_object())
                            : nullptr;
    kelvra::Signal_Record_Ptr finite_copy(
        given != nullptr && !already_finite(given) ? finite_signal(given) : nullptr);
    const kelvra::Signal_Record* signal_record =
        given != nullptr && already_finite(given) ? given : finite_copy.get();

    kelvra::Level_List_Ptr ct_list(override_list(compression_override));
    kelvra::Level_List_Ptr et_list(override_list(expansion_override));
    const auto* cutoffs = channels != nullptr
                              ? static_cast<const kelvra::Cutoff_List*>(channels->get_object())
                              : nullptr;
    // The vent record is read by this call only: it is made on the stack.
    kelvra::Vent_Record vent_made{};
    const kelvra::Vent_Record* vent = vent_record_of(venting, &vent_made);

    const auto engine_circuit = kelvra::check_circuit(circuit);
    const auto engine_binaural = kelvra::engine_binaural(binaural);
    const auto engine_client = kelvra::check_client(client);
    const auto engine_program = kelvra::check_program(program);

    const auto program_value = static_cast<std::int32_t>(engine_program);
    const auto client_value = static_cast<std::int32_t>(engine_client);
    const auto binaural_value = static_cast<std::int32_t>(engine_binaural);
    const auto circuit_value = static_cast<std::int32_t>(engine_circuit);
    if (kelvra::fitting_result_retarget(previous.get(), m_assessment, signal_record, program_value,
                                        client_value, binaural_value, circuit_value, cutoffs,
                                        et_list.get(), ct_list.get())) {
        m_result = previous.release();
    } else {
        previous.reset();
        m_result = kelvra::fitting_result_build(m_assessment, signal_record, program_value,
                                                client_value, binaural_value, circuit_value,
                                                cutoffs, et_list.get(), ct_list.get());
    }
    ct_list.reset();
    et_list.reset();

    const auto engine_format = kelvra::check_format(format);
    const auto engine_style = kelvra::check_style(style);

    kelvra::Level_List_Ptr made;
    kelvra::Tag unit = nullptr;
    const kelvra::Level_List* list = kelvra::fitting_result_targets(
        m_assessment, m_result, engine_format, engine_style, vent, &made, &unit);
    if (list == nullptr) return;
    targets->set_unit(kelvra::tag_to_units(unit));
    kelvra::copy_to_container(list, targets);
}

}  // namespace Tarvik
