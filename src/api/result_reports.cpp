// The reports of the fitting class that read the stored fitting result.
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>

#include "api/facade.h"
#include "api/fitting_result.h"

namespace Tarvik {
namespace {

using Result_Report = kelvra::Level_List* (*)(const kelvra::Fitting_Result*);

// The common shape: skip a null container, clear it, set the unit, and
// write the engine's list when there is a result.
void write_report(DataContainer* out, DataContainer::Units unit,
                  const kelvra::Fitting_Result* result, Result_Report report) {
    // The container is opened before the result is looked at, so with no stored result it still
    // ends up emptied and carrying its unit, not showing values from an earlier call. Swapping the
    // two tests would lose that.
    if (!kelvra::report_open(out, unit) || result == nullptr) return;
    // The report function hands over a list that this pointer owns until the function returns, so
    // nothing in the container may go on pointing into it.
    kelvra::Level_List_Ptr list(report(result));
    kelvra::copy_to_container(list.get(), out);
}

// Overload for reports that can be given per channel. The extra bool before the callback selects
// it, and the flag goes to the engine unchanged; the opening rules are those of the overload
// above.
void write_report(DataContainer* out, DataContainer::Units unit,
                  const kelvra::Fitting_Result* result, bool per_channel,
                  kelvra::Level_List* (*report)(const kelvra::Fitting_Result*, bool)) {
    if (!kelvra::report_open(out, unit) || result == nullptr) return;
    kelvra::Level_List_Ptr list(report(result, per_channel));
    kelvra::copy_to_container(list.get(), out);
}

}  // namespace

void Kelvra::report_2cc_threshold(DataContainer* out) const {
    write_report(out, DataContainer::NONE, m_result, kelvra::fitting_result_2cc_threshold);
}

void Kelvra::report_2cc_ucl(DataContainer* out) const {
    write_report(out, DataContainer::NONE, m_result, kelvra::fitting_result_2cc_ucl);
}

void Kelvra::report_adult_equivalent_hl(DataContainer* out) const {
    write_report(out, DataContainer::HL, m_result, kelvra::fitting_result_adult_equivalent_hl);
}

void Kelvra::report_bolt(DataContainer* out) const {
    write_report(out, DataContainer::reSPL, m_result, kelvra::fitting_result_bolt);
}

void Kelvra::report_compression_ratio(DataContainer* out) const {
    write_report(out, DataContainer::NONE, m_result, kelvra::fitting_result_compression_ratio);
}

// The flag is passed on as it is, and the unit stays reSPL either way.
void Kelvra::report_compression_threshold(DataContainer* out, bool per_channel) const {
    write_report(out, DataContainer::reSPL, m_result, per_channel,
                 kelvra::fitting_result_compression_threshold);
}

// Takes no per-channel flag, unlike report_compression_threshold, because fitting_result_ct_output
// is called through the one-argument callback type.
void Kelvra::report_compression_threshold_output(DataContainer* out) const {
    write_report(out, DataContainer::reSPL, m_result, kelvra::fitting_result_ct_output);
}

void Kelvra::report_expansion_threshold(DataContainer* out, bool per_channel) const {
    write_report(out, DataContainer::reSPL, m_result, per_channel,
                 kelvra::fitting_result_expansion_threshold);
}

void Kelvra::report_expansion_threshold_output(DataContainer* out) const {
    write_report(out, DataContainer::reSPL, m_result, kelvra::fitting_result_et_output);
}

void Kelvra::report_input_bolt(DataContainer* out, bool per_channel) const {
    write_report(out, DataContainer::reSPL, m_result, per_channel,
                 kelvra::fitting_result_input_bolt);
}

void Kelvra::report_raw_compression_ratio(DataContainer* out) const {
    write_report(out, DataContainer::NONE, m_result, kelvra::fitting_result_raw_compression_ratio);
}

// Also the first step of report_hearing_aid_data, so a change of unit or source here shows up
// there too.
void Kelvra::report_recd(DataContainer* out) const {
    write_report(out, DataContainer::reSPL, m_result, kelvra::fitting_result_coupler_recd);
}

// The two containers are filled independently: either may be null and the other is still written.
// The second gets the variant named less_reug.
void Kelvra::report_tereo(DataContainer* first, DataContainer* second) const {
    write_report(first, DataContainer::NONE, m_result, kelvra::fitting_result_tereo);
    write_report(second, DataContainer::NONE, m_result, kelvra::fitting_result_tereo_less_reug);
}

// Mind the parameter order: tereo_second comes before tereo_first, the reverse of report_tereo.
// Both have the same type, so the compiler does not notice swapped arguments.
void Kelvra::report_hearing_aid_data(DataContainer* recd, DataContainer* tereo_second,
                                     DataContainer* tereo_first, DataContainer* compression_ratio,
                                     DataContainer* compression_threshold,
                                     DataContainer* expansion_threshold, DataContainer* bolt,
                                     DataContainer* real_ear_signal,
                                     DataContainer* sound_field_signal) const {
    report_recd(recd);
    write_report(tereo_first, DataContainer::NONE, m_result, kelvra::fitting_result_tereo);
    write_report(tereo_second, DataContainer::NONE, m_result,
                 kelvra::fitting_result_tereo_less_reug);
    report_compression_ratio(compression_ratio);
    // This combined report has no per-channel option; both threshold reports are asked for with
    // false.
    report_compression_threshold(compression_threshold, false);
    report_expansion_threshold(expansion_threshold, false);
    report_bolt(bolt);
    // The signal levels come from m_inputSignal and do not depend on the fitting result. Without a
    // signal the last two containers are left untouched, while the reports above open theirs even
    // when there is no result.
    if (m_inputSignal == nullptr) return;
    // These two bypass write_report, so the null test and the clearing are done here, and no unit
    // is set at this point. A null container just skips its own level.
    if (real_ear_signal != nullptr) {
        real_ear_signal->clear();
        m_inputSignal->real_ear_level(real_ear_signal);
    }
    if (sound_field_signal != nullptr) {
        sound_field_signal->clear();
        m_inputSignal->soundfield_level(sound_field_signal);
    }
}

}  // namespace Tarvik
