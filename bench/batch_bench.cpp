// The batch path of kelvra-fit on a file of varied clients, next to its own
// I/O floor: the same rows read, split, parsed, formatted and written, with
// the fitting replaced by a lookup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "batch.h"
#include "client.h"
#include "fitting.h"
#include "input_error.h"
#include "output.h"

namespace {

const std::string kInput = KELVRA_BENCH_CLIENTS;
const std::string kOutput = kInput + ".out";

kelvra_fit::BatchSummary batch_once(unsigned threads,
                                    kelvra_fit::Layout layout = kelvra_fit::Layout::TIDY) {
    std::ifstream in(kInput, std::ios::binary);
    std::ofstream out(kOutput, std::ios::binary | std::ios::trunc);
    std::ostringstream errors;
    kelvra_fit::BatchOptions options;
    options.threads = threads;
    options.skip_bad_rows = true;
    options.layout = layout;
    return kelvra_fit::run_batch(in, out, errors, options);
}

std::string output_text() {
    std::ifstream in(kOutput, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void run_batch_bench(benchmark::State& state, kelvra_fit::Layout layout) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    std::size_t clients = 0;
    for (auto _ : state) {
        const kelvra_fit::BatchSummary summary = batch_once(threads, layout);
        if (summary.fitted == 0) {
            state.SkipWithError("no client fitted");
            break;
        }
        clients += summary.fitted;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(clients));
    state.counters["output_bytes"] = static_cast<double>(output_text().size());
}

void BM_Batch(benchmark::State& state) { run_batch_bench(state, kelvra_fit::Layout::TIDY); }
// 0: one worker per core, as kelvra-fit runs by default.
BENCHMARK(BM_Batch)->ArgName("threads")->Arg(1)->Arg(2)->Arg(0)->UseRealTime()->Unit(
    benchmark::kMillisecond);

void BM_BatchWide(benchmark::State& state) { run_batch_bench(state, kelvra_fit::Layout::WIDE); }
BENCHMARK(BM_BatchWide)->ArgName("threads")->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The disk's floor for the batch on all cores: the tidy output's bytes (made
// before the timing) written to the same file in pieces of one client's rows,
// as the batch writes them. A batch that keeps up with this is limited by
// the disk, not by its threads.
void BM_BatchDiskFloor(benchmark::State& state) {
    batch_once(0);
    const std::string text = output_text();
    const std::size_t piece = 20000;
    for (auto _ : state) {
        std::ofstream out(kOutput, std::ios::binary | std::ios::trunc);
        for (std::size_t at = 0; at < text.size(); at += piece)
            out.write(text.data() + at,
                      static_cast<std::streamsize>(std::min(piece, text.size() - at)));
        out.flush();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BatchDiskFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

// The batch's own I/O floor: everything the batch does except fitting, on
// the same rows. Each row is read, split into cells and parsed into a client;
// the fitting is replaced by a lookup of that client's fit (made before the
// timing); its CSV rows are formatted and written. What is left above this
// is the fitting itself.
void BM_BatchIoFloor(benchmark::State& state) {
    using namespace kelvra_client;
    std::vector<Fit> fits;
    BatchHeader header;
    {
        std::ifstream in(kInput, std::ios::binary);
        std::string line;
        std::getline(in, line);
        header = parse_batch_header(line);
        std::size_t row = 1;
        while (std::getline(in, line)) {
            ++row;
            if (is_blank_row(line)) continue;
            try {
                fits.push_back(
                    fit_client(client_from_row(header, split_csv_line(line), row), Reports::MAIN));
            } catch (const InputError&) {
                fits.emplace_back();  // a bad row writes nothing
            }
        }
    }
    std::size_t clients = 0;
    for (auto _ : state) {
        std::ifstream in(kInput, std::ios::binary);
        std::ofstream out(kOutput, std::ios::binary | std::ios::trunc);
        std::string line, rows;
        std::getline(in, line);  // header
        write_csv_header(out);
        std::size_t row = 1, i = 0;
        while (std::getline(in, line)) {
            ++row;
            if (is_blank_row(line)) continue;
            try {
                const Client c = client_from_row(header, split_csv_line(line), row);
                benchmark::DoNotOptimize(c.age_months);
            } catch (const InputError&) {
            }
            rows.clear();
            if (i < fits.size() && !fits[i].id.empty()) append_csv_rows(rows, fits[i]);
            ++i;
            out << rows;
            ++clients;
        }
        out.flush();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(clients));
}
BENCHMARK(BM_BatchIoFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
