// The client every fitting benchmark uses, and one complete fitting of it.
#ifndef KELVRA_BENCH_CLIENT_H
#define KELVRA_BENCH_CLIENT_H

#include <tarvik/tarvik.h>

#include <string>

namespace kelvra_bench {

// Folder of the shipped kelvra.dat in the build tree.
std::string data_folder();
// Loads the shipped data as the current store; false when it is missing.
bool load_shipped_data();

// A sloping adult loss measured with insert earphones, with a measured UCL.
constexpr unsigned short kAge = 600;
void define_client_assessment(Tarvik::Kelvra& k);

// Targets for the client with the benchmark's hearing aid (BTE, compression,
// four channels, 2 mm vent) in the given format.
void fit_targets(Tarvik::Kelvra& k, Tarvik::DataContainer* out, const Tarvik::Input_Signal& signal,
                 Tarvik::Verification_Format format);

// Every report of a fitted object, written into scratch containers.
void run_result_reports(const Tarvik::Kelvra& k);
// Every report that needs only the assessment.
void run_assessment_reports(Tarvik::Kelvra& k);

// Assessment, its reports, then targets and every result report for soft,
// average and loud speech; returns a checksum of the levels reported.
double complete_fitting();

}  // namespace kelvra_bench

#endif
