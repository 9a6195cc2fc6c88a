/*
 * Explains why bands of a signal have no target. target_gaps copies the lists that the Kelvra
 * object reports into a Lists, asks reason_at about each band without a target, and groups the
 * frequencies by the reason's text. The reports describe the object's last targets call, so these
 * functions must run before another such call is made on it. uncompressed reads two of the same
 * reports to find where a compression circuit is treated as linear.
 */
#include "target_gaps.h"

#include <tarvik/input_signal.h>
#include <tarvik/levels.h>

#include <string>

#include "vocabulary.h"

namespace kelvra_client {
namespace {

using namespace Tarvik;

bool on_grid(unsigned short f) {
    for (int i = 0; i < NUMBER_OF_ALL_VALID_FREQUENCIES; ++i)
        if (ALL_VALID_FREQUENCIES[i] == f) return true;
    return false;
}

// The lists the target engine reads at each band, as the last targets call
// reports them.
struct Lists {
    DataContainer ct, ct_out, et, et_out, ratio, bolt, input_bolt, threshold_2cc, ucl_2cc;
};

// The engine's first rule that drops the band (f, band), or "" when the
// engine gives it a target (the verification format's conversion then lost it).
std::string reason_at(const Lists& l, const Client& c, unsigned short f, double band) {
    const std::pair<const DataContainer*, const char*> needed[] = {
        {&l.ct, "compression threshold"}, {&l.ct_out, "compression threshold output"},
        {&l.et, "expansion threshold"},   {&l.et_out, "expansion threshold output"},
        {&l.ratio, "compression ratio"},  {&l.bolt, "output limit (BOLT)"}};
    if (!on_grid(f))
        return "not a frequency the library uses (200, 250, 315, ... 8000 Hz; see "
               "docs/client-format.md)";
    for (const auto& n : needed)
        if (!n.first->has_level(f))
            return std::string("the library has no ") + n.second + " at them";
    const double ct = l.ct.level(f), et = l.et.level(f);
    // With a compression threshold of 50, an expansion threshold of 49 passes and 49.5 gives this
    // reason.
    if (et > ct - 1.0)
        return "the expansion threshold is not 1 dB below the compression threshold (an "
               "expansion_threshold override is below the compression threshold less 1 dB)";
    // A compression circuit also counts as linear where the input limit is under 1 dB above the
    // threshold, such as 50.6 against 50. uncompressed makes the same test, so the two must change
    // together.
    const bool linear = c.circuit == CIRCUIT_LINEAR ||
                        (l.input_bolt.has_level(f) && l.input_bolt.level(f) - ct < 1.0);
    if (linear) {
        // The linear rule gives every band a target where it has a gain.
        if (l.threshold_2cc.has_level(f) && l.ucl_2cc.has_level(f) &&
            l.ucl_2cc.level(f) - l.threshold_2cc.level(f) >= 10.0)
            return "";
        return std::string(
                   c.circuit == CIRCUIT_LINEAR
                       ? "a linear circuit"
                       : "the output limit leaves no room to compress, and the linear rule") +
               " gets no gain where the dynamic range, UCL less threshold, is under 10 dB";
    }
    // With an expansion threshold of 40, a band at -10 still passes and one at -11 does not.
    if (band < et - 50.0)
        return "the signal's band is more than 50 dB below the expansion threshold";
    return "";
}

}  // namespace

std::vector<unsigned> uncompressed(const Kelvra& k, const Client& c) {
    std::vector<unsigned> out;
    // Other circuits get an empty list, because the output limit is not what makes them linear.
    if (c.circuit != CIRCUIT_COMPRESSION) return out;
    DataContainer ct, input_bolt;
    k.report_compression_threshold(&ct);
    k.report_input_bolt(&input_bolt);
    for (int i = 0; i < input_bolt.size(); ++i) {
        const element& e = input_bolt[i];
        if (ct.has_level(e.frequency) && e.level - ct.level(e.frequency) < 1.0)
            out.push_back(e.frequency);
    }
    return out;
}

std::vector<TargetGap> target_gaps(const Kelvra& k, const Client& c, const Input_Signal& signal,
                                   const DataContainer& targets) {
    std::vector<TargetGap> gaps;
    DataContainer spectrum;
    signal.soundfield_level(&spectrum);
    // Every band with its target: nothing to explain, and nothing more read.
    if (targets.size() >= spectrum.size()) return gaps;
    Lists l;
    k.report_compression_threshold(&l.ct);
    k.report_compression_threshold_output(&l.ct_out);
    k.report_expansion_threshold(&l.et);
    k.report_expansion_threshold_output(&l.et_out);
    k.report_raw_compression_ratio(&l.ratio);
    k.report_bolt(&l.bolt);
    k.report_input_bolt(&l.input_bolt);
    k.report_2cc_threshold(&l.threshold_2cc);
    k.report_2cc_ucl(&l.ucl_2cc);
    for (int i = 0; i < spectrum.size(); ++i) {
        const element& band = spectrum[i];
        if (targets.has_level(band.frequency)) continue;
        std::string reason = reason_at(l, c, band.frequency, band.level);
        if (reason.empty())
            reason = c.format == FORMAT_REAL_EAR_SPL
                         ? std::string("the library's tables hold no value at them")
                         : std::string("the conversion to ") + formats().word_of(c.format) +
                               " has no value at them";
        // The pointer is looked up afresh for each band, since emplace_back may move the gaps.
        // Reasons keep the order in which they first occur, and frequencies the order of the
        // spectrum.
        TargetGap* gap = nullptr;
        for (TargetGap& g : gaps)
            if (g.reason == reason) gap = &g;
        if (gap == nullptr) gap = &gaps.emplace_back(TargetGap{reason, {}});
        gap->frequencies.push_back(band.frequency);
    }
    return gaps;
}

}  // namespace kelvra_client
