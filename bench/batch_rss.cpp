// Runs the batch path of kelvra-fit on a client file, discarding the output
// and the warnings, and prints the clients fitted, the time, the sizes of
// both and the peak resident memory, to show that memory stays flat as the
// batch grows.
//   kelvra_batch_rss INPUT.csv [THREADS]
#include <sys/resource.h>
#include <tarvik/tarvik.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <streambuf>

#include "batch.h"

namespace {

// Counts and drops every byte written.
class Counting_Sink : public std::streambuf {
  public:
    std::size_t bytes = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) ++bytes;
        return traits_type::not_eof(ch);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvra_batch_rss INPUT.csv [THREADS]\n");
        return 2;
    }
    if (!Tarvik::Kelvra::set_tarvik_path(KELVRA_BENCH_DATA_DIR)) {
        std::fprintf(stderr, "kelvra_batch_rss: no kelvra.dat in %s\n", KELVRA_BENCH_DATA_DIR);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kelvra_batch_rss: cannot read %s\n", argv[1]);
        return 2;
    }
    // Both streams only counted: what the batch itself keeps is measured,
    // not a copy of its output or of its warnings.
    Counting_Sink sink, error_sink;
    std::ostream out(&sink);
    std::ostream errors(&error_sink);
    kelvra_fit::BatchOptions options;
    options.threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 0;
    options.skip_bad_rows = true;
    const auto start = std::chrono::steady_clock::now();
    const kelvra_fit::BatchSummary summary = kelvra_fit::run_batch(in, out, errors, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "clients=%zu skipped=%zu seconds=%.3f clients_per_second=%.0f output_bytes=%zu "
        "error_bytes=%zu peak_rss_kib=%ld\n",
        summary.fitted, summary.skipped, seconds, summary.fitted / seconds, sink.bytes,
        error_sink.bytes, usage.ru_maxrss);
    return 0;
}
