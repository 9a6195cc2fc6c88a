// Hand-built target records for the vent, hearing-aid correction and
// verification-format tests: only the fields those computations read.
#ifndef KELVRA_TESTS_HEARING_AID_RECORDS_H
#define KELVRA_TESTS_HEARING_AID_RECORDS_H

#include <cstdint>
#include <vector>

#include "prescription/fitting_config.h"
#include "prescription/target_record.h"
#include "signals/signal_record.h"
#include "transforms/list_helpers.h"
#include "transforms/reug.h"

namespace kelvra_test {

// A signal record of the given type with band levels (may be empty) and an
// overall level (ENGINE_NO_LEVEL for none).
inline kelvra::Signal_Record_Ptr make_signal(kelvra::Tag type, const Pairs& bands, double overall) {
    kelvra::Signal_Record_Ptr signal(kelvra::signal_record_create(type));
    if (!bands.empty()) {
        kelvra::Level_List_Ptr list = make_list(bands);
        kelvra::signal_record_set_levels(signal.get(), list.get());
    }
    signal->overall = overall;
    return signal;
}

// Targets with one stage code each, a signal and an empty configuration
// (fields are set by the tests that need them).
inline kelvra::Target_Record_Ptr make_target(const Pairs& targets,
                                             const std::vector<std::uint32_t>& stages,
                                             const kelvra::Signal_Record* signal) {
    kelvra::Target_Record_Ptr record(kelvra::mem_new<kelvra::Target_Record>());
    record->config = kelvra::mem_new<kelvra::Fitting_Config>();
    record->targets = make_list(targets).release();
    record->stage_codes = kelvra::mem_new_array<std::uint32_t>(stages.size());
    for (std::size_t i = 0; i < stages.size(); ++i) record->stage_codes[i] = stages[i];
    record->stage_count = static_cast<std::uint32_t>(stages.size());
    record->signal = kelvra::signal_record_copy(signal);
    return record;
}

// A REUG record with the given values at an azimuth.
inline kelvra::Typed_Record_Ptr make_reug(kelvra::Tag azimuth, const Pairs& values) {
    kelvra::Typed_Record_Ptr reug(kelvra::reug_predicted(600, azimuth));
    kelvra::Level_List_Ptr list = make_list(values);
    kelvra::reug_set_measured(reug.get(), list.get());
    return reug;
}

}  // namespace kelvra_test

#endif
