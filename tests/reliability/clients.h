// Realistic clients for the reliability tests: the assessment containers of
// each transducer, and the options of one targets call.
#ifndef KELVRA_TESTS_RELIABILITY_CLIENTS_H
#define KELVRA_TESTS_RELIABILITY_CLIENTS_H

#include <tarvik/tarvik.h>

namespace kelvra_reliability {

// The three assessment containers for a transducer (0 to 8): audiometric
// thresholds in HL with a measured UCL and bone conduction; evoked-response
// thresholds in nHL with a measured correction; ear-canal thresholds in SPL.
struct Client {
    explicit Client(int transducer, int variant = 0);
    void define(Tarvik::Kelvra& k) const;

    int transducer;
    Tarvik::DataContainer thresholds;
    Tarvik::DataContainer second;
    Tarvik::DataContainer third;
};

// A measured transform for define_transform (values in dB).
Tarvik::DataContainer measured_transform(int type);

struct Targets_Call {
    int format = 0;
    int style = 0;
    int program = 0;
    int client = 1;
    int binaural = 1;
    int circuit = 1;
    const Tarvik::Input_Signal* signal = nullptr;
    const Tarvik::Channel_Array* channels = nullptr;
    const Tarvik::Venting_Correction* venting = nullptr;
    const Tarvik::DataContainer* ct = nullptr;
    const Tarvik::DataContainer* et = nullptr;

    void run(Tarvik::Kelvra& k, Tarvik::DataContainer* targets) const;
};

}  // namespace kelvra_reliability

#endif
