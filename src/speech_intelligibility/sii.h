// The Speech Intelligibility Index of equivalent speech, noise and threshold
// levels in the 18 one-third-octave bands, with band-importance weights for
// average speech.
#ifndef KELVRA_SPEECH_INTELLIGIBILITY_SII_H
#define KELVRA_SPEECH_INTELLIGIBILITY_SII_H

#include "speech_intelligibility/sii_tables.h"

namespace kelvra {

// What sii_index returns for inputs it cannot rate.
constexpr double SII_NONE = -1.0;

// The working values of one computation, band by band (dB unless stated).
struct Sii_Bands {
    double masking[SII_BANDS];           // Z: equivalent masking spectrum level
    double internal_noise[SII_BANDS];    // X': reference internal noise plus threshold
    double disturbance[SII_BANDS];       // D: the larger of Z and X'
    double level_distortion[SII_BANDS];  // L: 0 to 1
    double band_audibility[SII_BANDS];   // K: 0 to 1
    double audibility[SII_BANDS];        // A = L K
};

// The SII (0 to 1) of SII_BANDS levels each of speech, noise (null: quiet)
// and threshold (dB per Hz, hearing level for the threshold); SII_NONE when
// speech or threshold is null or any level is not finite. `bands`, when
// given, receives the working values.
double sii_index(const double* speech, const double* noise, const double* threshold,
                 Sii_Bands* bands);

}  // namespace kelvra

#endif
