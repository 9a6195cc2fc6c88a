// The range each level field takes, in dB: what an audiometer presents, what
// a transform or correction measures, what the library prescribes for. The
// front ends (the C interface, the client files, Python, the page) hold the
// levels they are given to these before anything is fitted, so that a level
// no clinic measures is refused naming its field instead of being fitted.
// docs/client-format.md lists them with each field's name.
#ifndef TARVIK_LEVEL_RANGES_H
#define TARVIK_LEVEL_RANGES_H

#include <tarvik/input_signal.h>
#include <tarvik/levels.h>

namespace Tarvik {

struct Level_Range {
    double low;
    double high;
    bool above_low;  // low itself lies outside: speech is prescribed above 40 dB

    constexpr bool holds(double level) const {
        return (above_low ? level > low : level >= low) && level <= high;
    }
};

// Any level a front end takes, whatever its field.
constexpr Level_Range ANY_LEVEL_RANGE{-200, 200, false};

// The assessment: thresholds in HL, nHL, eHL, SF or no unit, and in ear-canal
// SPL (which reaches higher than an audiometer's dial); the UCL; the
// bone-conduction thresholds; the nHL-to-eHL correction of ABR thresholds.
constexpr Level_Range THRESHOLD_RANGE{-10, 120, false};
constexpr Level_Range THRESHOLD_SPL_RANGE{-10, 140, false};
constexpr Level_Range UCL_RANGE{0, 140, false};
constexpr Level_Range BONE_CONDUCTION_RANGE{-10, 80, false};
constexpr Level_Range ABR_CORRECTION_RANGE{-40, 40, false};
// A measured transform (RECD, REDD, REUG), a custom or open vent's correction,
// a compression or expansion threshold given in place of the prescribed one.
constexpr Level_Range TRANSFORM_RANGE{-40, 40, false};
constexpr Level_Range VENT_RANGE{-60, 20, false};
constexpr Level_Range OVERRIDE_RANGE{0, 120, false};
// The overall level of a test signal: speech above the softest speech band
// up to the loudest speech spectrum, a composite within the spectra, a pure
// tone from 50 dB; and a band level of a signal given by its bands.
constexpr Level_Range SPEECH_LEVEL_RANGE{40, 85, true};
constexpr Level_Range COMPOSITE_LEVEL_RANGE{50, 85, false};
constexpr Level_Range TONE_LEVEL_RANGE{50, 120, false};
constexpr Level_Range BAND_LEVEL_RANGE{-10, 120, false};
// A response measured by a probe or in a coupler: a level up to the
// library's ceiling in an SPL format, a gain in the others.
constexpr Level_Range MEASURED_SPL_RANGE{0, 140, false};
constexpr Level_Range MEASURED_GAIN_RANGE{-40, 100, false};

// The thresholds' range in their unit.
constexpr Level_Range threshold_range(DataContainer::Units unit) {
    return unit == DataContainer::reSPL ? THRESHOLD_SPL_RANGE : THRESHOLD_RANGE;
}

// A signal's overall level by its type (other values count as speech, as
// the library takes them).
constexpr Level_Range signal_level_range(Verification_Signal type) {
    return type == PURETONE    ? TONE_LEVEL_RANGE
           : type == COMPOSITE ? COMPOSITE_LEVEL_RANGE
                               : SPEECH_LEVEL_RANGE;
}

}  // namespace Tarvik

#endif
