// The batch path of kelvra-fit on a file of varied clients, next to its own
// I/O floor: reading the same input line by line and writing an output of the
// same size, with the fitting replaced by nothing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "batch.h"

namespace {

const std::string kInput = KELVRA_BENCH_CLIENTS;
const std::string kOutput = kInput + ".out";

kelvra_fit::BatchSummary batch_once(unsigned threads) {
    std::ifstream in(kInput, std::ios::binary);
    std::ofstream out(kOutput, std::ios::binary | std::ios::trunc);
    std::ostringstream errors;
    kelvra_fit::BatchOptions options;
    options.threads = threads;
    options.skip_bad_rows = true;
    return kelvra_fit::run_batch(in, out, errors, options);
}

// Size of the batch output, measured once.
std::size_t output_bytes() {
    static const std::size_t bytes = [] {
        batch_once(0);
        std::ifstream out(kOutput, std::ios::binary | std::ios::ate);
        return static_cast<std::size_t>(out.tellg());
    }();
    return bytes;
}

void BM_Batch(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    std::size_t clients = 0;
    for (auto _ : state) {
        const kelvra_fit::BatchSummary summary = batch_once(threads);
        if (summary.fitted == 0) {
            state.SkipWithError("no client fitted");
            break;
        }
        clients += summary.fitted;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(clients));
}
// 0: one worker per core, as kelvra-fit runs by default.
BENCHMARK(BM_Batch)->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime()->Unit(
    benchmark::kMillisecond);

void BM_BatchIoFloor(benchmark::State& state) {
    const std::size_t total = output_bytes();
    std::size_t rows = 0;
    {
        std::ifstream in(kInput, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) ++rows;
    }
    const std::size_t per_row = rows > 1 ? total / (rows - 1) : total;
    const std::string filler(per_row, 'x');
    std::size_t clients = 0;
    for (auto _ : state) {
        std::ifstream in(kInput, std::ios::binary);
        std::ofstream out(kOutput, std::ios::binary | std::ios::trunc);
        std::string line;
        std::size_t written = 0;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
            written += filler.size();
            ++clients;
        }
        out.write(filler.data(), static_cast<std::streamsize>(total - written));
        out.flush();
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(clients));
}
BENCHMARK(BM_BatchIoFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
