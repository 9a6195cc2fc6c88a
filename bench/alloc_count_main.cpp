// Engine allocations (through the one allocation point) per complete
// fitting, per step of it and per load of the shipped data:
//   kelvra_alloc_count
// Counted after a first fitting, so deciphering on first use is not counted.
#include <cstdio>

#include "bench_client.h"
#include "runtime/memory.h"

namespace {

template <class Step>
long allocations(Step&& step) {
    kelvra::mem_count_reset();
    step();
    return kelvra::mem_count();
}

}  // namespace

int main() {
    using namespace Tarvik;
    if (!kelvra_bench::load_shipped_data()) {
        std::fprintf(stderr, "kelvra_alloc_count: no kelvra.dat in %s\n",
                     kelvra_bench::data_folder().c_str());
        return 2;
    }
    kelvra_bench::complete_fitting();
    std::printf("complete fitting: %ld allocations (goal <= 100)\n",
                allocations([] { kelvra_bench::complete_fitting(); }));

    Kelvra k(kelvra_bench::kAge);
    std::printf("  assessment: %ld\n",
                allocations([&] { kelvra_bench::define_client_assessment(k); }));
    std::printf("  assessment reports: %ld\n",
                allocations([&] { kelvra_bench::run_assessment_reports(k); }));
    for (Signal_Level effort : {Soft, Conversation, Loud}) {
        const Input_Signal signal(kelvra_bench::kAge, effort, SPEECH);
        std::printf("  targets (%s): %ld\n",
                    effort == Soft   ? "soft"
                    : effort == Loud ? "loud"
                                     : "average",
                    allocations([&] {
                        DataContainer targets;
                        kelvra_bench::fit_targets(k, &targets, signal, FORMAT_REAL_EAR_SPL);
                    }));
        std::printf("  result reports: %ld\n",
                    allocations([&] { kelvra_bench::run_result_reports(k); }));
    }
    std::printf("load of the shipped data: %ld allocations\n",
                allocations([] { kelvra_bench::load_shipped_data(); }));
    return 0;
}
