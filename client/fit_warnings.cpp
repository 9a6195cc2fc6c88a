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

bool at_cap(const Quantity* q, std::vector<unsigned>& where) {
    if (q == nullptr) return false;
    for (const auto& e : q->levels)
        if (e.level >= kSplCap) where.push_back(e.frequency);
    return !where.empty();
}

// RECD couplings: earmold for the earmold procedures, foam tip for every other.
bool earmold_procedure(int procedure) {
    return procedure == Tarvik::PROCEDURE_HA1_EARMOLD || procedure == Tarvik::PROCEDURE_HA2_EARMOLD;
}

}  // namespace

std::vector<std::string> fit_warnings(const Client& c, const Fit& fit) {
    std::vector<std::string> out;
    const Quantity* threshold = find_quantity(fit.assessment, "threshold");
    const Quantity* ucl = find_quantity(fit.assessment, "ucl");
    std::vector<unsigned> capped;
    if (at_cap(threshold, capped))
        out.push_back("thresholds: above 140 dB SPL in the ear canal at " + hz_list(capped) +
                      "; the library fits them as 140 dB SPL");
    capped.clear();
    if (!c.ucl.empty() && at_cap(ucl, capped))
        out.push_back("ucl: above 140 dB SPL in the ear canal at " + hz_list(capped) +
                      "; the library fits it as 140 dB SPL");
    if (!c.ucl.empty() && threshold != nullptr && ucl != nullptr) {
        std::vector<unsigned> below;
        for (const auto& u : ucl->levels)
            for (const auto& h : threshold->levels)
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
