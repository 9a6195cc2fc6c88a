// Loads the shipped data once, then runs every benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_client.h"

namespace kelvra_bench {
void register_fitting_benchmarks();
}

int main(int argc, char** argv) {
    if (!kelvra_bench::load_shipped_data()) {
        std::fprintf(stderr, "kelvra_bench: no kelvra.dat in %s\n",
                     kelvra_bench::data_folder().c_str());
        return 2;
    }
    kelvra_bench::register_fitting_benchmarks();
    // The benchmark library reports its own build type; this is the project's.
    benchmark::AddCustomContext("kelvra_build_type", KELVRA_BENCH_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
