#include "fit_warnings.h"

#include <tarvik/kelvra.h>
#include <tarvik/levels.h>

namespace kelvra_client {
namespace {

// The library's ceiling for thresholds and UCLs in ear-canal SPL.
constexpr double kSplCap = 140.0;

std::string hz_list(const std::vector<unsigned>& frequencies) {
    std::string out;
    for (unsigned f : frequencies) out += (out.empty() ? "" : ", ") + std::to_string(f);
    return out + " Hz";
}

bool at_cap(const Quantity& q, std::vector<unsigned>& where) {
    for (const auto& e : q.levels)
        if (e.level >= kSplCap) where.push_back(e.frequency);
    return !where.empty();
}

bool library_frequency(unsigned f) {
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i)
        if (Tarvik::ALL_VALID_FREQUENCIES[i] == f) return true;
    return false;
}

// The levels of a list at frequencies the library does not use, warned of
// so that the client is not left to find a level gone. `effect` says what
// the library makes of them: a measured list drops them; a threshold (at
// 3500 Hz, or at 125 Hz beyond the range) has no target and no report, and
// counts only toward the levels interpolated next to it.
void warn_unused(const Levels& levels, const std::string& field, const char* effect,
                 std::vector<std::string>& out) {
    std::vector<unsigned> unused;
    for (const auto& e : levels)
        if (!library_frequency(e.frequency)) unused.push_back(e.frequency);
    // A list is named by its first frequencies: a file may hold thousands.
    constexpr std::size_t kShown = 10;
    const std::size_t more = unused.size() > kShown ? unused.size() - kShown : 0;
    const std::size_t count = unused.size();
    if (more > 0) unused.resize(kShown);
    if (!unused.empty())
        out.push_back(field + ": " + hz_list(unused) +
                      (more > 0 ? " and " + std::to_string(more) + " more" : "") +
                      (count == 1 ? " is not a frequency" : " are not frequencies") +
                      " the library uses (200, 250, 315, ... 8000 Hz); " + effect);
}

constexpr const char* kDropped = "it plays no part in the fitting";
constexpr const char* kBeyond =
    "no target and no report there, it counts only toward the levels interpolated next to it";

// RECD couplings: earmold for the earmold procedures, foam tip for every other.
bool earmold_procedure(int procedure) {
    return procedure == Tarvik::PROCEDURE_HA1_EARMOLD || procedure == Tarvik::PROCEDURE_HA2_EARMOLD;
}

}  // namespace

std::vector<std::string> fit_warnings(const Client& c, const Fit& fit, const Quantity& threshold,
                                      const Quantity& ucl) {
    std::vector<std::string> out;
    warn_unused(c.thresholds, "thresholds", kBeyond, out);
    warn_unused(c.ucl, "ucl", kDropped, out);
    warn_unused(c.bone_conduction, "bone_conduction", kDropped, out);
    warn_unused(c.abr_correction, "abr_correction", kDropped, out);
    for (std::size_t i = 0; i < c.transforms.size(); ++i)
        warn_unused(c.transforms[i].values, "transforms[" + std::to_string(i) + "]", kDropped, out);
    if (vent_takes_levels(c.vent)) warn_unused(c.vent_levels, "vent", kDropped, out);
    if (c.compression_override)
        warn_unused(c.compression_override->levels, "compression_threshold", kDropped, out);
    if (c.expansion_override)
        warn_unused(c.expansion_override->levels, "expansion_threshold", kDropped, out);
    std::vector<unsigned> capped;
    if (at_cap(threshold, capped))
        out.push_back("thresholds: above 140 dB SPL in the ear canal at " + hz_list(capped) +
                      "; the library fits them as 140 dB SPL");
    capped.clear();
    if (!c.ucl.empty() && at_cap(ucl, capped))
        out.push_back("ucl: above 140 dB SPL in the ear canal at " + hz_list(capped) +
                      "; the library fits it as 140 dB SPL");
    if (!c.ucl.empty()) {
        std::vector<unsigned> below;
        for (const auto& u : ucl.levels)
            for (const auto& h : threshold.levels)
                if (h.frequency == u.frequency && u.level <= h.level) below.push_back(u.frequency);
        if (!below.empty())
            out.push_back("ucl: at or below the threshold at " + hz_list(below) +
                          "; the dynamic range there is taken as 1 dB");
    }
    if (!c.bone_conduction.empty() && !c.ucl.empty())
        out.push_back(
            "bone_conduction: plays no part, because the UCL is measured (the air-bone gap "
            "only raises a predicted UCL)");
    const bool insert = c.transducer >= Tarvik::TRANSDUCER_INSERT_FOAMTIP &&
                        c.transducer <= Tarvik::TRANSDUCER_ABR_EARMOLD;
    for (const Transform& t : c.transforms) {
        if (t.type != Tarvik::TRANSFORM_RECD || !insert) continue;
        const bool earmold_transducer = c.transducer == Tarvik::TRANSDUCER_INSERT_EARMOLD ||
                                        c.transducer == Tarvik::TRANSDUCER_ABR_EARMOLD;
        if (earmold_procedure(t.procedure) != earmold_transducer)
            out.push_back(std::string("transforms: the measured RECD is for ") +
                          (earmold_procedure(t.procedure) ? "an earmold" : "a foam tip") +
                          ", the thresholds were measured with " +
                          (earmold_transducer ? "an earmold" : "a foam tip") +
                          ": they are converted with the predicted RECD, and the measured one "
                          "serves the hearing aid only");
    }
    // One warning for the signals that share the frequencies (the default
    // speech signals all do).
    for (std::size_t i = 0; i < fit.signals.size();) {
        const std::vector<unsigned>& where = fit.signals[i].uncompressed;
        std::string labels = fit.signals[i].label;
        std::size_t j = i + 1;
        for (; j < fit.signals.size() && fit.signals[j].uncompressed == where; ++j)
            labels += ", " + fit.signals[j].label;
        if (!where.empty())
            out.push_back(
                "overrides: compression_threshold leaves no room to compress below the "
                "output limit at " +
                hz_list(where) + " for " + labels + "; the library applies the linear rule there");
        i = j;
    }
    // Where a signal has a band but no target, what left it out. A signal
    // without any target is no warning: the fitting fails (no_targets_reason).
    for (const SignalFit& s : fit.signals) {
        const Quantity* targets = find_quantity(s.quantities, "targets");
        if (targets != nullptr && targets->levels.empty()) continue;
        for (const TargetGap& g : s.gaps)
            out.push_back("targets: none at " + hz_list(g.frequencies) + " for " + s.label + " (" +
                          g.reason + ")");
    }
    return out;
}

}  // namespace kelvra_client
