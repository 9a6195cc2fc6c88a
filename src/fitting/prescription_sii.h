// The SII of a fitting result's prescription: its speech signal in the sound
// field, unaided and raised by the insertion-gain targets, against the
// client's thresholds as hearing levels in the sound field.
#ifndef KELVRA_FITTING_PRESCRIPTION_SII_H
#define KELVRA_FITTING_PRESCRIPTION_SII_H

#include "fitting/fitting_result.h"
#include "speech_intelligibility/sii_tables.h"

namespace kelvra {

// The band levels of the prescription and their SII (dB per Hz at the band
// centres; the threshold as hearing level, lowered for binaural listening).
struct Prescription_Sii {
    double speech[SII_BANDS];
    double insertion_gain[SII_BANDS];
    double threshold[SII_BANDS];
    bool binaural;   // the fitting asked for binaural listening
    double unaided;  // SII of speech in quiet
    double aided;    // SII of speech plus insertion gain in quiet
};

// Fills `out` from the result's last speech prescription; false (and `out`
// untouched) when there is none, its levels do not reach every band, or a
// level is not finite.
bool prescription_sii(const Fitting_Result* result, Prescription_Sii* out);

}  // namespace kelvra

#endif
