// The exported frequency grids (Hz, ascending) and their counts.
#include <tarvik/levels.h>

namespace Tarvik {
extern "C" {
// The union of the two grids below: the 17 one-third-octave frequencies plus 750, 1500, 3000 and
// 6000 from the audiometric grid, 21 in all.
unsigned short ALL_VALID_FREQUENCIES[] = {200,  250,  315,  400,  500,  630,  750,
                                          800,  1000, 1250, 1500, 1600, 2000, 2500,
                                          3000, 3150, 4000, 5000, 6000, 6300, 8000};
// Written by hand, like the other counts here, so adding or removing a frequency means changing
// the number with it.
int NUMBER_OF_ALL_VALID_FREQUENCIES = 21;
unsigned short ONE_THIRD_OCTAVE_FREQUENCIES[] = {
    200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000};
int NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES = 17;
unsigned short AUDIOMETRIC_FREQUENCIES[] = {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000};
int NUMBER_OF_AUDIOMETRIC_FREQUENCIES = 9;
unsigned short PURETONE_AVERAGE_FREQUENCIES[] = {500, 1000, 2000, 4000};
int NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES = 4;
}
}  // namespace Tarvik
