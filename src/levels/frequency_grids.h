// The frequency grids the engine works on (Hz, ascending). The public
// arrays of the same names are filled from these lists, so both always agree;
// the engine never reads the public copies, which callers may write to.
#ifndef KELVRA_LEVELS_FREQUENCY_GRIDS_H
#define KELVRA_LEVELS_FREQUENCY_GRIDS_H

#include <cstdint>

// Every frequency the library keeps a level at.
#define KELVRA_ALL_VALID_FREQUENCY_LIST                                                           \
    200, 250, 315, 400, 500, 630, 750, 800, 1000, 1250, 1500, 1600, 2000, 2500, 3000, 3150, 4000, \
        5000, 6000, 6300, 8000
// The one-third-octave band centres from 200 to 8000 Hz.
#define KELVRA_ONE_THIRD_OCTAVE_FREQUENCY_LIST \
    200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000
// The frequencies of pure-tone audiometry.
#define KELVRA_AUDIOMETRIC_FREQUENCY_LIST 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000
// The frequencies of the pure-tone average.
#define KELVRA_PURETONE_AVERAGE_FREQUENCY_LIST 500, 1000, 2000, 4000

namespace kelvra {

constexpr std::uint16_t ALL_VALID_FREQUENCIES[] = {KELVRA_ALL_VALID_FREQUENCY_LIST};
constexpr int ALL_VALID_FREQUENCY_COUNT = sizeof ALL_VALID_FREQUENCIES / sizeof(std::uint16_t);
constexpr std::uint16_t ONE_THIRD_OCTAVE_FREQUENCIES[] = {KELVRA_ONE_THIRD_OCTAVE_FREQUENCY_LIST};
constexpr int ONE_THIRD_OCTAVE_FREQUENCY_COUNT =
    sizeof ONE_THIRD_OCTAVE_FREQUENCIES / sizeof(std::uint16_t);
constexpr std::uint16_t AUDIOMETRIC_FREQUENCIES[] = {KELVRA_AUDIOMETRIC_FREQUENCY_LIST};
constexpr int AUDIOMETRIC_FREQUENCY_COUNT = sizeof AUDIOMETRIC_FREQUENCIES / sizeof(std::uint16_t);
constexpr std::uint16_t PURETONE_AVERAGE_FREQUENCIES[] = {KELVRA_PURETONE_AVERAGE_FREQUENCY_LIST};
constexpr int PURETONE_AVERAGE_FREQUENCY_COUNT =
    sizeof PURETONE_AVERAGE_FREQUENCIES / sizeof(std::uint16_t);

}  // namespace kelvra

#endif
