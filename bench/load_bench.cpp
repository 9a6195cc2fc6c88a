// Loading the shipped data file, next to the floor of loading (reading the
// same file into memory in one piece), and a cold start.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench_client.h"

namespace {

void BM_PlainRead(benchmark::State& state) {
    const std::string path = kelvra_bench::data_folder() + "/kelvra.dat";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) {
            state.SkipWithError("kelvra.dat missing");
            break;
        }
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
        const std::size_t got = std::fread(bytes.get(), 1, static_cast<std::size_t>(size), f);
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.get());
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_PlainRead);

void BM_SetTarvikPath(benchmark::State& state) {
    const std::string folder = kelvra_bench::data_folder();
    for (auto _ : state) {
        if (!Tarvik::Kelvra::set_tarvik_path(folder.c_str())) {
            state.SkipWithError("kelvra.dat missing");
            break;
        }
    }
}
BENCHMARK(BM_SetTarvikPath);

// Cold start: a fresh load and the first complete fitting after it, which
// pays for deciphering every table it reads for the first time.
void BM_ColdStart(benchmark::State& state) {
    const std::string folder = kelvra_bench::data_folder();
    for (auto _ : state) {
        if (!Tarvik::Kelvra::set_tarvik_path(folder.c_str())) {
            state.SkipWithError("kelvra.dat missing");
            break;
        }
        benchmark::DoNotOptimize(kelvra_bench::complete_fitting());
    }
}
BENCHMARK(BM_ColdStart);

}  // namespace
