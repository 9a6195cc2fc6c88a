// The fitting calls one at a time, and complete fittings on 1..N threads.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <thread>

#include "bench_client.h"

namespace {

using namespace Tarvik;
using kelvra_bench::kAge;

void BM_DefineAssessment(benchmark::State& state) {
    // Built outside the loop, so construction is not timed; from the second pass on, the call
    // redefines an assessment on an object that already has one.
    Kelvra k(kAge);
    for (auto _ : state) kelvra_bench::define_client_assessment(k);
}
BENCHMARK(BM_DefineAssessment);

// One axis of the target benchmarks: name becomes the last part of the benchmark name, type goes
// to Input_Signal.
struct Signal_Case {
    const char* name;
    Verification_Signal type;
};
const Signal_Case kSignals[] = {
    {"speech", SPEECH}, {"puretone", PURETONE}, {"composite", COMPOSITE}};

struct Format_Case {
    const char* name;
    Verification_Format format;
};
// Crossed with kSignals at registration: 5 formats times 3 signals give 15 benchmarks, so one more
// row here adds three.
const Format_Case kFormats[] = {{"real_ear_spl", FORMAT_REAL_EAR_SPL},
                                {"real_ear_aided_gain", FORMAT_REAL_EAR_AIDED_GAIN},
                                {"real_ear_insertion_gain", FORMAT_REAL_EAR_INSERTION_GAIN},
                                {"coupler_gain", FORMAT_COUPLER_GAIN},
                                {"coupler_spl", FORMAT_COUPLER_SPL}};

// Times fit_targets alone: the object, its assessment and the signal at level 60.0 are made before
// the loop, and one container is reused for all passes.
void BM_Targets(benchmark::State& state, Verification_Format format, Verification_Signal type) {
    Kelvra k(kAge);
    kelvra_bench::define_client_assessment(k);
    const Input_Signal signal(kAge, 60.0, type);
    DataContainer targets;
    for (auto _ : state) kelvra_bench::fit_targets(k, &targets, signal, format);
    // Checked after the loop so the test is not timed. An empty result is reported as an error
    // instead of passing as a very fast run.
    if (targets.size() == 0) state.SkipWithError("no targets");
}

// A report called on an object that holds an assessment and a fitting result.
using Report = std::function<void(Kelvra&, DataContainer*, DataContainer*)>;
// Wrapping each call in the same function type lets reports with different parameters share
// BM_Report; the small cost of the indirect call is part of each measured time.
struct Report_Case {
    const char* name;
    Report run;
};

// Computes one fitting before the loop so that reports on a result have something to read. The
// container a first receives the targets and then serves as the report's output.
void BM_Report(benchmark::State& state, const Report& run) {
    Kelvra k(kAge);
    kelvra_bench::define_client_assessment(k);
    const Input_Signal signal(kAge, Conversation, SPEECH);
    DataContainer a, b;
    kelvra_bench::fit_targets(k, &a, signal, FORMAT_REAL_EAR_SPL);
    for (auto _ : state) run(k, &a, &b);
    benchmark::DoNotOptimize(a.size());
}

const Report_Case kReports[] = {
    {"2cc_threshold",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_2cc_threshold(a); }},
    {"2cc_ucl", [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_2cc_ucl(a); }},
    {"adult_equivalent_hl",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_adult_equivalent_hl(a); }},
    {"bolt", [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_bolt(a); }},
    {"compression_ratio",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_compression_ratio(a); }},
    {"raw_compression_ratio",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_raw_compression_ratio(a); }},
    {"compression_threshold",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_compression_threshold(a, false); }},
    {"compression_threshold_per_channel",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_compression_threshold(a, true); }},
    {"compression_threshold_output",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_compression_threshold_output(a); }},
    {"expansion_threshold",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_expansion_threshold(a, false); }},
    {"expansion_threshold_per_channel",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_expansion_threshold(a, true); }},
    {"expansion_threshold_output",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_expansion_threshold_output(a); }},
    {"input_bolt",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_input_bolt(a, false); }},
    {"input_bolt_per_channel",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_input_bolt(a, true); }},
    {"input_signal",
     [](Kelvra& k, DataContainer* a, DataContainer* b) { k.report_input_signal(a, b); }},
    {"recd", [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_recd(a); }},
    {"tereo", [](Kelvra& k, DataContainer* a, DataContainer* b) { k.report_tereo(a, b); }},
    {"hearing_aid_data",
     [](Kelvra& k, DataContainer* a, DataContainer* b) {
         // These seven are constructed and destroyed inside the timed call, unlike a and b, so
         // this entry also measures their cost.
         DataContainer c, d, e, f, g, h, i;
         k.report_hearing_aid_data(a, b, &c, &d, &e, &f, &g, &h, &i);
     }},
    // Reports that read the assessment only.
    {"assessment_data",
     [](Kelvra& k, DataContainer* a, DataContainer* b) { k.report_assessment_data(a, b); }},
    {"ucl", [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_ucl(a); }},
    {"assessment_transform",
     [](Kelvra& k, DataContainer* a, DataContainer*) { k.report_assessment_transform(a); }},
    {"normal_hearing",
     [](Kelvra& k, DataContainer* a, DataContainer* b) { k.report_normal_hearing(a, b); }},
    {"mic_location_effect", [](Kelvra& k, DataContainer* a,
                               DataContainer*) { k.report_mic_location_effect(a, STYLE_BTE); }},
    {"predicted_recd",
     [](Kelvra& k, DataContainer* a, DataContainer*) {
         k.report_predicted_transform(a, TRANSFORM_RECD, PROCEDURE_DEFAULT);
     }},
    {"predicted_redd",
     [](Kelvra& k, DataContainer* a, DataContainer*) {
         k.report_predicted_transform(a, TRANSFORM_REDD, PROCEDURE_DEFAULT);
     }},
    {"predicted_reug",
     [](Kelvra& k, DataContainer* a, DataContainer*) {
         k.report_predicted_transform(a, TRANSFORM_REUG, PROCEDURE_AZIMUTH_0);
     }},
};

// One fitting object per thread; items are complete fittings, so the
// aggregated items_per_second is the throughput at that thread count.
void BM_CompleteFitting(benchmark::State& state) {
    // Each pass builds its own Kelvra inside complete_fitting, so threads do not share a fitting
    // object.
    for (auto _ : state) benchmark::DoNotOptimize(kelvra_bench::complete_fitting());
    // Counts the passes of the calling thread; the library adds the threads up, so 4 threads with
    // 100 passes each give 400 items.
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

namespace kelvra_bench {

// Has to run before RunSpecifiedBenchmarks, which sees just what is registered by then. Names are
// put together from the tables, as in BM_Targets/real_ear_spl/speech, so renaming a table row
// changes what a benchmark filter matches.
void register_fitting_benchmarks() {
    for (const Format_Case& f : kFormats) {
        for (const Signal_Case& s : kSignals) {
            const std::string name = std::string("BM_Targets/") + f.name + "/" + s.name;
            benchmark::RegisterBenchmark(name.c_str(), BM_Targets, f.format, s.type);
        }
    }
    for (const Report_Case& r : kReports) {
        benchmark::RegisterBenchmark((std::string("BM_Report/") + r.name).c_str(), BM_Report,
                                     r.run);
    }
    // hardware_concurrency may return 0 when the number is unknown; the lower bound of 1 keeps the
    // thread count below valid.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    benchmark::RegisterBenchmark("BM_CompleteFitting/single", BM_CompleteFitting);
    auto* threaded = benchmark::RegisterBenchmark("BM_CompleteFitting", BM_CompleteFitting);
    // Doubles while below the core count, which is then added by itself: 6 cores give 1, 2, 4 and
    // 6 threads, 8 cores give 1, 2, 4 and 8. The strict comparison keeps the core count from being
    // registered twice.
    for (int t = 1; t < cores; t *= 2) threaded->Threads(t);
    // UseRealTime applies to all thread counts of this benchmark, not just the last. Rates are
    // then based on wall time, so they show how throughput scales.
    threaded->Threads(cores)->UseRealTime();
}

}  // namespace kelvra_bench
