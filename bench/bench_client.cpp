/*
 * Runs one fixed client through the Kelvra calls that the benchmarks measure. complete_fitting
 * shows the order these helpers need: define the assessment, read the reports based on it, then
 * compute targets before reading the result reports. The Kelvra object carries the state from step
 * to step, so the caller owns it and passes it to each helper. Report output goes into scratch
 * containers and is reduced to a size or a sum, which keeps the work observable to the optimizer.
 */
#include "bench_client.h"

#include <benchmark/benchmark.h>

namespace kelvra_bench {
namespace {

using namespace Tarvik;

const element kThresholds[] = {{250, 20},  {500, 25},  {1000, 35}, {2000, 50},
                               {3000, 60}, {4000, 65}, {6000, 70}, {8000, 75}};
const element kUcl[] = {{500, 100}, {1000, 105}, {2000, 108}, {4000, 110}};

// Adds the level of each element, so the result depends on the computed targets; an empty
// container gives 0.
double checksum(const DataContainer& c) {
    double sum = 0;
    for (int i = 0; i < c.size(); ++i) sum += c[i].level;
    return sum;
}

}  // namespace

std::string data_folder() { return KELVRA_BENCH_DATA_DIR; }

bool load_shipped_data() { return Kelvra::set_tarvik_path(data_folder().c_str()); }

void define_client_assessment(Kelvra& k) {
    // The counts 8 and 4 are the lengths of the two tables, written by hand: adding or removing a
    // table row means changing them here too.
    const DataContainer thresholds(kThresholds, 8, DataContainer::HL);
    const DataContainer ucl(kUcl, 4, DataContainer::HL);
    k.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &thresholds, &ucl);
}

void fit_targets(Kelvra& k, DataContainer* out, const Input_Signal& signal,
                 Verification_Format format) {
    // Built on the first call and shared by later ones, so their construction is not measured
    // again. C++ makes this initialization thread-safe, which matters when complete fittings run
    // on several threads.
    static const Channel_Array channels(4);
    static const Venting_Correction vent(Venting_Correction::VENT_2MM);
    k.report_Kelvra_targets(out, &signal, format, STYLE_BTE, PROGRAM_STANDARD, CLIENT_ADULT,
                            MONAURAL, CIRCUIT_COMPRESSION, &channels, &vent);
}

void run_result_reports(const Kelvra& k) {
    // Nine containers because report_hearing_aid_data takes nine outputs; the reports before it
    // reuse a and b, which keeps container construction out of most of the measured work.
    DataContainer a, b, c, d, e, f, g, h, i;
    k.report_2cc_threshold(&a);
    k.report_2cc_ucl(&a);
    k.report_adult_equivalent_hl(&a);
    k.report_bolt(&a);
    k.report_compression_ratio(&a);
    k.report_raw_compression_ratio(&a);
    k.report_compression_threshold(&a, false);
    k.report_compression_threshold(&a, true);
    k.report_compression_threshold_output(&a);
    k.report_expansion_threshold(&a, false);
    k.report_expansion_threshold(&a, true);
    k.report_expansion_threshold_output(&a);
    k.report_input_bolt(&a, false);
    k.report_input_bolt(&a, true);
    k.report_input_signal(&a, &b);
    k.report_recd(&a);
    k.report_tereo(&a, &b);
    k.report_hearing_aid_data(&a, &b, &c, &d, &e, &f, &g, &h, &i);
    benchmark::DoNotOptimize(a.size() + i.size());
}

void run_assessment_reports(Kelvra& k) {
    DataContainer a(DataContainer::reSPL), b(DataContainer::reSPL);
    k.report_assessment_data(&a, &b);
    k.report_ucl(&a);
    k.report_assessment_transform(&a);
    k.report_normal_hearing(&a, &b);
    k.report_mic_location_effect(&a, STYLE_BTE);
    k.report_predicted_transform(&a, TRANSFORM_RECD, PROCEDURE_DEFAULT);
    k.report_predicted_transform(&a, TRANSFORM_REDD, PROCEDURE_DEFAULT);
    k.report_predicted_transform(&a, TRANSFORM_REUG, PROCEDURE_AZIMUTH_0);
    benchmark::DoNotOptimize(a.size() + b.size());
}

double complete_fitting() {
    Kelvra k(kAge);
    define_client_assessment(k);
    run_assessment_reports(k);
    double sum = 0;
    // One object serves all three levels. The result reports take no signal, so they must follow
    // fit_targets within the same pass to belong to that level.
    for (Signal_Level effort : {Soft, Conversation, Loud}) {
        const Input_Signal signal(kAge, effort, SPEECH);
        DataContainer targets;
        fit_targets(k, &targets, signal, FORMAT_REAL_EAR_SPL);
        sum += checksum(targets);
        run_result_reports(k);
    }
    return sum;
}

}  // namespace kelvra_bench
