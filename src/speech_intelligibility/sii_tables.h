// The constants of the SII's one-third-octave-band procedure, ANSI S3.5-1997
// (R2017) Table 3, band by band from 160 to 8000 Hz. The standard's text was
// read through public implementations that transcribe its Table 3 and agree
// with each other and with the working group's reference program (SII.C).
#ifndef KELVRA_SPEECH_INTELLIGIBILITY_SII_TABLES_H
#define KELVRA_SPEECH_INTELLIGIBILITY_SII_TABLES_H

#include <cstdint>

namespace kelvra {

constexpr int SII_BANDS = 18;

// Nominal centre frequencies of the bands, Hz.
constexpr std::uint16_t SII_BAND_FREQUENCIES[SII_BANDS] = {160,  200,  250,  315,  400,  500,
                                                           630,  800,  1000, 1250, 1600, 2000,
                                                           2500, 3150, 4000, 5000, 6300, 8000};

// Band importance for average speech; sums to 1.
constexpr double SII_IMPORTANCE[SII_BANDS] = {0.0083, 0.0095, 0.0150, 0.0289, 0.0440, 0.0578,
                                              0.0653, 0.0711, 0.0818, 0.0844, 0.0882, 0.0898,
                                              0.0868, 0.0844, 0.0771, 0.0527, 0.0364, 0.0185};

// Standard speech spectrum level at normal vocal effort, talker at 1 m, dB per
// Hz: the reference of the level distortion factor.
constexpr double SII_NORMAL_SPEECH[SII_BANDS] = {32.41, 34.48, 34.75, 33.98, 34.59, 34.27,
                                                 32.06, 28.30, 25.01, 23.00, 20.15, 17.32,
                                                 13.18, 11.55, 9.33,  5.31,  2.59,  1.13};

// Reference internal noise spectrum level, dB per Hz (the noise that puts the
// masked threshold at 0 dB HL).
constexpr double SII_INTERNAL_NOISE[SII_BANDS] = {0.6,   -1.7,  -3.9,  -6.1,  -8.2,  -9.7,
                                                  -10.8, -11.9, -12.5, -13.5, -15.4, -17.7,
                                                  -21.2, -24.2, -25.9, -23.6, -15.8, -7.1};

// 10 log10 of the band width in Hz (exact base-10 one-third-octave bands,
// width 0.23156 times the exact centre): 15.65 dB at 160 Hz, 1 dB a band.
constexpr double SII_BANDWIDTH_DB[SII_BANDS] = {15.65, 16.65, 17.65, 18.65, 19.65, 20.65,
                                                21.65, 22.65, 23.65, 24.65, 25.65, 26.65,
                                                27.65, 28.65, 29.65, 30.65, 31.65, 32.65};

// Equivalent noise in quiet, dB per Hz in every band.
constexpr double SII_QUIET_NOISE = -50.0;

// Binaural listening lowers the equivalent threshold by this much, dB.
constexpr double SII_BINAURAL_ADVANTAGE = 1.7;

}  // namespace kelvra

#endif
