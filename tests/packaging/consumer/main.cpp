// A small application using the installed library through its public headers.
#include <tarvik/tarvik.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace Tarvik;

int main() {
    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::printf("failed: %s\n", what);
            ++failures;
        }
    };

    check(NUMBER_OF_ALL_VALID_FREQUENCIES == 21 && ALL_VALID_FREQUENCIES[20] == 8000,
          "frequency tables");

    DataContainer thresholds(DataContainer::HL);
    for (int i = 0; i < NUMBER_OF_AUDIOMETRIC_FREQUENCIES; ++i) {
        thresholds.insert(AUDIOMETRIC_FREQUENCIES[i], 20.0 + 5.0 * i);
    }
    check(thresholds.size() == 9 && thresholds[0].frequency == 250, "container");
    check(thresholds.level(1234) == CONTAINER_NO_LEVEL, "no level");
    check(std::isfinite(thresholds.overall_level()), "overall level");

    Channel_Array channels(4);
    check(channels.size() == 4 && channels[1] == 503 && channels.get_channel(1000) == 2,
          "channel array");

    try {
        channels[0];
        check(false, "exception thrown");
    } catch (const Exception::io& e) {
        check(std::strcmp(e.what(), "Channel_Array Bound limits") == 0, "exception text");
    }

    if (failures == 0) std::printf("consumer ok\n");
    return failures == 0 ? 0 : 1;
}
