/*
 * Compares a client's measured response with the targets and turns the differences into report
 * entries. add_verification handles one signal: it finds the response by label, lets deviation
 * subtract the targets, and passes that one sorted list to measured_sii and summarise.
 * check_measured_signals goes over the whole client and allows a name only once, which is why
 * measured_for can stop at its first match.
 */
#include "verification.h"

#include <tarvik/speech_intelligibility.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "client_checks.h"
#include "input_error.h"
#include "text.h"

namespace kelvra_client {
namespace {

using namespace Tarvik;

// A value's unit does not depend on the format.
Value value(const char* name, double v, unsigned short frequency = 0) {
    return {name, report_unit_label(name, Tarvik::FORMAT_REAL_EAR_SPL), v, frequency};
}

// In ascending frequency, as every report is.
Levels ascending(Levels levels) {
    std::sort(levels.begin(), levels.end(),
              [](const element& a, const element& b) { return a.frequency < b.frequency; });
    return levels;
}

// measured - target at every measured frequency, in the order measured;
// a frequency without a target is an error at its place in the file.
Levels deviation(const Measured& m, const DataContainer& targets, const std::string& label) {
    Levels out;
    for (std::size_t i = 0; i < m.levels.size(); ++i) {
        const element& e = m.levels[i];
        if (!targets.has_level(e.frequency)) {
            std::string known;
            for (int j = 0; j < targets.size(); ++j)
                known += (known.empty() ? "" : ", ") + std::to_string(targets[j].frequency);
            throw InputError(
                "/measured/" + pointer_token(m.signal) + "/" + std::to_string(i) + "/frequency",
                "no target at " + std::to_string(e.frequency) + " Hz for " + label +
                    (known.empty() ? " (the signal has no targets)"
                                   : " (targets at " + known + " Hz)"));
        }
        out.push_back({e.frequency, e.level - targets.level(e.frequency)});
    }
    // Sorted only after the loop, because the index i in the error path has to be the position in
    // the client's own list.
    return ascending(std::move(out));
}

// Counts only bands inside the summary range. With deviations of 9 at 250 Hz, 3 at 500, -6 at 1000
// and 0 at 4000, the first is skipped, bands is 3, the RMS is sqrt(45 / 3) = 3.87, two bands are
// within tolerance and the largest is -6 at 1000 Hz.
void summarise(const Levels& dev, const ReportSelection& reports, SignalFit& fit) {
    double squares = 0.0;
    int bands = 0, within = 0;
    const element* largest = nullptr;
    for (const element& e : dev) {
        if (e.frequency < kDeviationLow || e.frequency > kDeviationHigh) continue;
        ++bands;
        squares += e.level * e.level;
        if (std::fabs(e.level) <= kDeviationTolerance) ++within;
        // Sizes are compared without sign, but the element keeps its sign for the report. On a tie
        // the strict > leaves the earlier, lower frequency in place.
        if (largest == nullptr || std::fabs(e.level) > std::fabs(largest->level)) largest = &e;
    }
    // Without a band in range there is nothing to divide by and largest is still null, so none of
    // the four values is appended, not even a deviation_bands of 0.
    if (bands == 0) return;
    if (reports.wants("deviation_rms"))
        fit.values.push_back(value("deviation_rms", std::sqrt(squares / bands)));
    if (reports.wants("deviation_largest"))
        fit.values.push_back(value("deviation_largest", largest->level, largest->frequency));
    if (reports.wants("deviation_within_5db"))
        fit.values.push_back(value("deviation_within_5db", within));
    if (reports.wants("deviation_bands")) fit.values.push_back(value("deviation_bands", bands));
}

// The SII with the measured response: the insertion gain of the targets
// moved by the deviation, which is the same in every format; between the
// measured frequencies the deviation is interpolated, outside them held.
double measured_sii(const Prescription_Speech_Levels& p, const Levels& dev) {
    double moved[SII_BAND_COUNT], aided[SII_BAND_COUNT];
    if (!sii_band_levels(dev.data(), static_cast<int>(dev.size()), moved)) return SII_NO_VALUE;
    // Speech at 50 with an insertion gain of 20 and a deviation of -3 gives an aided level of 67
    // in that band.
    for (int i = 0; i < SII_BAND_COUNT; ++i)
        aided[i] = p.speech[i] + p.insertion_gain[i] + moved[i];
    return speech_intelligibility_index(aided, nullptr, p.threshold);
}

}  // namespace

void check_measured_signals(const Client& c) {
    // A client that lists no signals is checked against the default ones, so its measured
    // responses may use their labels.
    const std::vector<Signal> signals = c.signals.empty() ? default_signals() : c.signals;
    for (std::size_t i = 0; i < c.measured.size(); ++i) {
        const std::string& name = c.measured[i].signal;
        const std::string at = "/measured/" + pointer_token(name);
        int count = 0;
        std::string names;
        for (const Signal& s : signals) {
            count += s.label == name ? 1 : 0;
            names += (names.empty() ? "\"" : ", \"") + s.label + "\"";
        }
        if (count == 0)
            throw InputError(at,
                             "no signal named \"" + visible(name) + "\" (signals: " + names + ")");
        if (count > 1)
            throw InputError(at,
                             "two signals are named \"" + name + "\"; give them different labels");
        for (std::size_t j = 0; j < i; ++j) {
            if (c.measured[j].signal == name)
                throw InputError(at, "a second measured response for \"" + name + "\"");
        }
        check_measured_range(c.measured[i].levels, c.format, at);
    }
}

// The pointer leads into client.measured, so it holds only while that vector lives unchanged.
const Measured* measured_for(const Client& client, const std::string& label) {
    for (const Measured& m : client.measured) {
        if (m.signal == label) return &m;
    }
    return nullptr;
}

void add_verification(const Kelvra& fitting, const Client& client, const DataContainer& targets,
                      const ReportSelection& reports, SignalFit& fit) {
    const Measured* m = measured_for(client, fit.label);
    Levels dev;
    if (m != nullptr) {
        // Worked out whatever reports are chosen, so a level without a target throws even when no
        // deviation is wanted, and before anything is appended to fit.
        dev = deviation(*m, targets, fit.label);
        if (reports.wants("measured"))
            fit.quantities.push_back(
                {"measured", report_unit_label("measured", client.format), ascending(m->levels)});
        if (reports.wants("deviation"))
            fit.quantities.push_back(
                {"deviation", report_unit_label("deviation", client.format), dev});
    }
    const bool unaided = reports.wants("sii_unaided"), aided = reports.wants("sii_aided"),
               with_measured = m != nullptr && reports.wants("sii_measured");
    if (unaided || aided || with_measured) {
        Prescription_Speech_Levels p;
        // When this returns false the SII values are left out, but the deviation summary below
        // still follows.
        if (prescription_speech_levels(fitting, &p)) {
            if (unaided) fit.values.push_back(value("sii_unaided", p.unaided));
            if (aided) fit.values.push_back(value("sii_aided", p.aided));
            const double sii = with_measured ? measured_sii(p, dev) : SII_NO_VALUE;
            if (sii != SII_NO_VALUE) fit.values.push_back(value("sii_measured", sii));
        }
    }
    if (m != nullptr) summarise(dev, reports, fit);
}

}  // namespace kelvra_client
