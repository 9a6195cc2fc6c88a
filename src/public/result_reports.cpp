// The reports of the fitting class that read the stored fitting result.
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>

#include "fitting/fitting_result.h"
#include "public/facade.h"

namespace Tarvik {
namespace {

using kelvra::Result_Report;

// The common shape: skip a null container, clear it, set the unit, and
// write the engine's list when there is a result.
void write_report(DataContainer* out, DataContainer::Units unit,
                  const kelvra::Fitting_Result* result, Result_Report report) {
    // Opening may leave a container of the library's own type uncleared, so the copy below has to
    // run on every path after it. That is why a missing result passes a null list, which empties
    // the container, instead of returning early.
    if (!kelvra::report_open_for_copy(out, unit)) return;
    // Handed to the engine to hold a list it makes for this report, so it must outlive the copy
    // that reads the returned pointer.
    kelvra::Level_List_Ptr scratch;
    kelvra::copy_to_container(
        result != nullptr ? kelvra::fitting_result_report(result, report, &scratch) : nullptr, out);
}

}  // namespace

// Like the other single reports, this ends with an empty container that carries the unit when no
// result is stored.
void Kelvra::report_2cc_threshold(DataContainer* out) const {
    write_report(out, DataContainer::NONE, m_result, kelvra::RESULT_REPORT_2CC_THRESHOLD);
}

void Kelvra::report_2cc_ucl(DataContainer* out) const {
    write_report(out, DataContainer::NONE, m_result, kelvra::RESULT_REPORT_2CC_UCL);
}

void Kelvra::report_adult_equivalent_hl(DataContainer* out) const {
    write_report(out, DataContainer::HL, m_result, kelvra::RESULT_REPORT_ADULT_EQUIVALENT_HL);
}

void Kelvra::report_bolt(DataContainer* out) const {
    write_report(out, DataContainer::reSPL, m_result, kelvra::RESULT_REPORT_BOLT);
}

void Kelvra::report_compression_ratio(DataContainer* out) const {
    write_report(out, DataContainer::NONE, m_result, kelvra::RESULT_REPORT_COMPRESSION_RATIO);
}

void Kelvra::report_compression_threshold(DataContainer* out, bool per_channel) const {
    // The flag only picks which engine report is read; the unit is reSPL either way.
    write_report(out, DataContainer::reSPL, m_result,
                 per_channel ? kelvra::RESULT_REPORT_COMPRESSION_THRESHOLD_PER_CHANNEL
                             : kelvra::RESULT_REPORT_COMPRESSION_THRESHOLD);
}

void Kelvra::report_compression_threshold_output(DataContainer* out) const {
    write_report(out, DataContainer::reSPL, m_result, kelvra::RESULT_REPORT_CT_OUTPUT);
}

void Kelvra::report_expansion_threshold(DataContainer* out, bool per_channel) const {
    write_report(out, DataContainer::reSPL, m_result,
                 per_channel ? kelvra::RESULT_REPORT_EXPANSION_THRESHOLD_PER_CHANNEL
                             : kelvra::RESULT_REPORT_EXPANSION_THRESHOLD);
}

void Kelvra::report_expansion_threshold_output(DataContainer* out) const {
    write_report(out, DataContainer::reSPL, m_result, kelvra::RESULT_REPORT_ET_OUTPUT);
}

void Kelvra::report_input_bolt(DataContainer* out, bool per_channel) const {
    write_report(out, DataContainer::reSPL, m_result,
                 per_channel ? kelvra::RESULT_REPORT_INPUT_BOLT_PER_CHANNEL
                             : kelvra::RESULT_REPORT_INPUT_BOLT);
}

void Kelvra::report_raw_compression_ratio(DataContainer* out) const {
    write_report(out, DataContainer::NONE, m_result, kelvra::RESULT_REPORT_RAW_COMPRESSION_RATIO);
}

void Kelvra::report_recd(DataContainer* out) const {
    write_report(out, DataContainer::reSPL, m_result, kelvra::RESULT_REPORT_COUPLER_RECD);
}

// Each container is opened on its own, so a null one is skipped and the other still filled. If
// both are the same container, the second report replaces the first.
void Kelvra::report_tereo(DataContainer* first, DataContainer* second) const {
    write_report(first, DataContainer::NONE, m_result, kelvra::RESULT_REPORT_TEREO);
    write_report(second, DataContainer::NONE, m_result, kelvra::RESULT_REPORT_TEREO_LESS_REUG);
}

// The second tereo container comes before the first, the reverse of report_tereo. All parameters
// have the same type, so the compiler accepts swapped arguments.
void Kelvra::report_hearing_aid_data(DataContainer* recd, DataContainer* tereo_second,
                                     DataContainer* tereo_first, DataContainer* compression_ratio,
                                     DataContainer* compression_threshold,
                                     DataContainer* expansion_threshold, DataContainer* bolt,
                                     DataContainer* real_ear_signal,
                                     DataContainer* sound_field_signal) const {
    // The seven reports down to the bolt read m_result and skip a null container by themselves, so
    // none needs a check here.
    report_recd(recd);
    write_report(tereo_first, DataContainer::NONE, m_result, kelvra::RESULT_REPORT_TEREO);
    write_report(tereo_second, DataContainer::NONE, m_result,
                 kelvra::RESULT_REPORT_TEREO_LESS_REUG);
    report_compression_ratio(compression_ratio);
    report_compression_threshold(compression_threshold, false);
    report_expansion_threshold(expansion_threshold, false);
    report_bolt(bolt);
    // The signal is the copy kept by report_Kelvra_targets. Without one, the last two containers
    // keep their old levels and unit, unlike those above, which are emptied. The signal is also
    // held apart from the result: a prescription call that runs out of memory drops the result but
    // not the signal, so these two can be filled while the rest are empty.
    if (m_inputSignal == nullptr) return;
    // Tested here because clear is called on the pointer before the signal sees it; the signal
    // sets the unit itself, reSPL here and SF below.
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
