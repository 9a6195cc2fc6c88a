// A small application using the installed library through its public headers.
#include <tarvik/tarvik.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace Tarvik;

// Calls the frequency tables, a DataContainer, a Channel_Array and the speech intelligibility
// index through the public headers alone, and turns the number of failed checks into the exit
// code.
int main() {
    int failures = 0;
    // Counts a failure and carries on, so one run reports every check that fails.
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::printf("failed: %s\n", what);
            ++failures;
        }
    };

    check(NUMBER_OF_ALL_VALID_FREQUENCIES == 21 && ALL_VALID_FREQUENCIES[20] == 8000,
          "frequency tables");

    DataContainer thresholds(DataContainer::HL);
    // Nine levels rising in steps of 5, from 20 at 250 to 60 at the last frequency.
    for (int i = 0; i < NUMBER_OF_AUDIOMETRIC_FREQUENCIES; ++i) {
        thresholds.insert(AUDIOMETRIC_FREQUENCIES[i], 20.0 + 5.0 * i);
    }
    check(thresholds.size() == 9 && thresholds[0].frequency == 250, "container");
    // 1234 was not inserted, and level() does not interpolate between its neighbours.
    check(thresholds.level(1234) == CONTAINER_NO_LEVEL, "no level");
    check(std::isfinite(thresholds.overall_level()), "overall level");

    Channel_Array channels(4);
    check(channels.size() == 4 && channels[1] == 503 && channels.get_channel(1000) == 2,
          "channel array");

    try {
        // Channels are numbered from 1, so index 0 has to throw before the next line is reached.
        channels[0];
        check(false, "exception thrown");
    } catch (const Exception::io& e) {
        check(std::strcmp(e.what(), "Channel_Array Bound limits") == 0, "exception text");
    }

    // Normal hearing, standard speech at normal effort, in quiet.
    const double speech[SII_BAND_COUNT] = {32.41, 34.48, 34.75, 33.98, 34.59, 34.27,
                                           32.06, 28.30, 25.01, 23.00, 20.15, 17.32,
                                           13.18, 11.55, 9.33,  5.31,  2.59,  1.13};
    const double normal[SII_BAND_COUNT] = {};
    check(std::fabs(speech_intelligibility_index(speech, nullptr, normal) - 0.9958251667) < 1e-6,
          "speech intelligibility index");

    if (failures == 0) std::printf("consumer ok\n");
    return failures == 0 ? 0 : 1;
}
