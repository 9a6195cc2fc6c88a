// The SII, band by band: self-speech masking, upward spread of masking, the
// disturbance against the internal noise of the threshold, the level
// distortion of loud speech and the band audibility, weighted by importance.
#include <algorithm>
#include <cmath>

#include "speech_intelligibility/sii.h"

namespace kelvra {
namespace {

constexpr double kTenthLn10 = 0.23025850929940456840;  // ln(10) / 10

// log10(0.89 f_i / f_k) for every band i above band k: the distance over
// which band k's masking spreads upward, from the nominal centres.
struct Spread_Distance {
    double log_ratio[SII_BANDS][SII_BANDS];
    Spread_Distance() : log_ratio{} {
        for (int i = 0; i < SII_BANDS; ++i) {
            for (int k = 0; k < i; ++k) {
                log_ratio[i][k] = std::log10(0.89 * SII_BAND_FREQUENCIES[i] /
                                             static_cast<double>(SII_BAND_FREQUENCIES[k]));
            }
        }
    }
};

const Spread_Distance& spread_distance() {
    static const Spread_Distance table;
    return table;
}

bool all_finite(const double* levels) {
    for (int i = 0; i < SII_BANDS; ++i) {
        if (!std::isfinite(levels[i])) return false;
    }
    return true;
}

}  // namespace

double sii_index(const double* speech, const double* noise, const double* threshold,
                 Sii_Bands* bands) {
    if (speech == nullptr || threshold == nullptr || !all_finite(speech) ||
        !all_finite(threshold) || (noise != nullptr && !all_finite(noise))) {
        return SII_NONE;
    }
    const Spread_Distance& spread = spread_distance();
    double n[SII_BANDS], b[SII_BANDS], slope[SII_BANDS];
    for (int i = 0; i < SII_BANDS; ++i) {
        n[i] = noise != nullptr ? noise[i] : SII_QUIET_NOISE;
        // Self-speech masking: speech masks itself 24 dB below its level.
        b[i] = std::max(n[i], speech[i] - 24.0);
        // Slope of the upward spread of masking, dB per decade.
        slope[i] = -80.0 + 0.6 * (b[i] + 10.0 * std::log10(SII_BAND_FREQUENCIES[i]) - 6.353);
    }
    Sii_Bands w;
    double index = 0.0;
    for (int i = 0; i < SII_BANDS; ++i) {
        if (i == 0) {
            w.masking[i] = b[0];
        } else {
            // The band's own noise and the masking spread up from every band below it.
            // 10^(x/10) as exp(x ln10 / 10), which is cheaper than pow.
            double power = std::exp(kTenthLn10 * n[i]);
            for (int k = 0; k < i; ++k)
                power += std::exp(kTenthLn10 * (b[k] + 3.32 * slope[k] * spread.log_ratio[i][k]));
            w.masking[i] = 10.0 * std::log10(power);
        }
        w.internal_noise[i] = SII_INTERNAL_NOISE[i] + threshold[i];
        w.disturbance[i] = std::max(w.masking[i], w.internal_noise[i]);
        // Speech far above normal effort is understood less well.
        const double distortion = 1.0 - (speech[i] - SII_NORMAL_SPEECH[i] - 10.0) / 160.0;
        w.level_distortion[i] = std::clamp(distortion, 0.0, 1.0);
        w.band_audibility[i] = std::clamp((speech[i] - w.disturbance[i] + 15.0) / 30.0, 0.0, 1.0);
        w.audibility[i] = w.level_distortion[i] * w.band_audibility[i];
        index += SII_IMPORTANCE[i] * w.audibility[i];
    }
    if (bands != nullptr) *bands = w;
    return index;
}

}  // namespace kelvra
