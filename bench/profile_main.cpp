// A fixed amount of work for instruction-count profiles (valgrind
// --tool=callgrind): N complete fittings, or N loads of the shipped data.
//   kelvra_profile fitting|load [N]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_client.h"

int main(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "fitting";
    const long n = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100;
    if (!kelvra_bench::load_shipped_data()) {
        std::fprintf(stderr, "kelvra_profile: no kelvra.dat in %s\n",
                     kelvra_bench::data_folder().c_str());
        return 2;
    }
    double sum = 0;
    for (long i = 0; i < n; ++i) {
        if (std::strcmp(what, "load") == 0) {
            sum += kelvra_bench::load_shipped_data() ? 1 : 0;
        } else {
            sum += kelvra_bench::complete_fitting();
        }
    }
    std::printf("%s x%ld: checksum %.17g\n", what, n, sum);
    return 0;
}
