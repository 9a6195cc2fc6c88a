// The Speech Intelligibility Index (SII) by the one-third-octave-band procedure
// of ANSI S3.5-1997 (R2017) with the band-importance function for average
// speech, and the levels from which a fitting object's last prescription is
// rated: its speech signal unaided and raised by the insertion-gain targets.
#ifndef TARVIK_SPEECH_INTELLIGIBILITY_H
#define TARVIK_SPEECH_INTELLIGIBILITY_H

#include <tarvik/export.h>
#include <tarvik/levels.h>

namespace Tarvik {

class Kelvra;

constexpr int SII_BAND_COUNT = 18;

// Nominal centre frequencies of the bands, Hz.
constexpr unsigned short SII_BAND_FREQUENCIES[SII_BAND_COUNT] = {
    160,  200,  250,  315,  400,  500,  630,  800,  1000,
    1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000};

// What speech_intelligibility_index returns for inputs it cannot rate.
constexpr double SII_NO_VALUE = -1.0;

// The working values of one computation, band by band (dB unless stated).
struct Speech_Intelligibility_Bands {
    double masking[SII_BAND_COUNT];           // Z: equivalent masking spectrum level
    double internal_noise[SII_BAND_COUNT];    // X': reference internal noise plus threshold
    double disturbance[SII_BAND_COUNT];       // D: the larger of Z and X'
    double level_distortion[SII_BAND_COUNT];  // L: 0 to 1
    double band_audibility[SII_BAND_COUNT];   // K: 0 to 1
    double audibility[SII_BAND_COUNT];        // A = L K
};

// The SII (0 to 1) of equivalent speech, noise and threshold levels in the 18
// bands, each an array of SII_BAND_COUNT values:
//   speech:    equivalent speech spectrum level E' (dB per Hz): the free-field
//              level at the centre of the head, listener absent, that gives the
//              same eardrum level; for speech through a hearing aid, the
//              free-field spectrum level plus the insertion gain;
//   noise:     equivalent noise spectrum level N' (dB per Hz); null for quiet
//              (-50 dB in every band);
//   threshold: equivalent hearing threshold T' (dB HL), 1.7 dB lower for
//              binaural listening.
// A band level becomes a spectrum level by subtracting sii_bandwidth_db.
// `bands`, when given, receives the working values. SII_NO_VALUE when speech
// or threshold is null or a level is not finite (bands is then untouched).
TARVIK_API double speech_intelligibility_index(const double* speech, const double* noise,
                                               const double* threshold,
                                               Speech_Intelligibility_Bands* bands = nullptr);

// 10 log10 of the width in Hz of band `index` (0 to 17), from 15.65 dB at
// 160 Hz in steps of 1 dB; 0 for an index outside the bands.
TARVIK_API double sii_bandwidth_db(int index);

// Levels by frequency (ascending, `count` of them) at the 18 band centres,
// written to `bands`: linear in dB against log frequency between the listed
// frequencies, the nearest one held outside them. False, with `bands`
// untouched, for no levels or frequencies not ascending.
TARVIK_API bool sii_band_levels(const element* levels, int count, double* bands);

// The levels of the last report_Kelvra_targets call of a fitting object,
// brought to the 18 bands.
struct Prescription_Speech_Levels {
    // Unaided equivalent speech spectrum level: the signal's sound-field band
    // level less the bandwidth term, dB per Hz.
    double speech[SII_BAND_COUNT];
    // The real-ear insertion-gain targets, whatever format was asked for, dB.
    double insertion_gain[SII_BAND_COUNT];
    // Equivalent threshold, dB HL: the ear-canal thresholds the prescription
    // used, less the client's 0-degree open-ear gain and the normal threshold
    // in the sound field, lowered by 1.7 dB when the fitting is binaural.
    double threshold[SII_BAND_COUNT];
    bool binaural;   // the fitting asked for binaural listening
    double unaided;  // SII of speech in quiet
    double aided;    // SII of speech plus insertion gain in quiet
};

// Fills `out` and returns true when the fitting's last targets call gave a
// prescription for a speech signal with levels, the ear-canal thresholds and
// the open-ear gain. Otherwise false, with `out` untouched. Between the
// listed frequencies a level is interpolated linearly against log frequency;
// outside them the nearest one is held (the speech spectrum and the gain at
// 160 Hz are those at 200 Hz).
TARVIK_API bool prescription_speech_levels(const Kelvra& fitting, Prescription_Speech_Levels* out);

}  // namespace Tarvik

#endif
