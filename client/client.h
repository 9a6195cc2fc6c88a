// One client's fitting request as kelvra-fit reads it: the library's inputs,
// held as plain values so that JSON and CSV readers fill the same record.
#ifndef KELVRA_CLIENT_CLIENT_H
#define KELVRA_CLIENT_CLIENT_H

#include <tarvik/levels.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvra_client {

using Levels = std::vector<Tarvik::element>;

struct Transform {
    int type = 0;       // Acoustic_Transform_Type
    int procedure = 0;  // Acoustic_Transform_Procedures
    Levels values;
};

struct Signal {
    enum Kind { SPEECH_EFFORT, SPEECH_LEVEL, PURE_TONE, COMPOSITE, BANDS };
    Kind kind = SPEECH_EFFORT;
    int effort = 60;    // Signal_Level, for SPEECH_EFFORT
    double level = 60;  // overall level in dB, for the kinds of a level
    std::string label;  // name used in reports, e.g. "soft speech"
    int type = 0;       // Verification_Signal, for BANDS
    Levels bands{};     // sound-field levels by frequency, for BANDS
};

// A threshold override: levels by frequency, or one overall level.
struct Override {
    Levels levels;
    std::optional<double> overall;
};

// A measured response for one test signal, in the client's format.
struct Measured {
    std::string signal;  // the label of the signal it was measured with
    Levels levels;       // in the order given (error paths count in it)
};

struct Client {
    std::string id;
    unsigned age_months = 0;
    int transducer = 0;  // Transducer_Type
    int unit = 1;        // DataContainer::Units of thresholds, UCL and bone conduction
    Levels thresholds;
    Levels ucl;
    Levels bone_conduction;
    Levels abr_correction;  // measured nHL-to-eHL correction (ABR transducers)
    std::vector<Transform> transforms;

    int style = 0;    // Hearing_Aid_Style
    int circuit = 1;  // Circuit_Type
    std::optional<int> channel_count;
    std::vector<unsigned short> cutoffs;  // used when not empty
    int vent = 0;                         // STD_Venting_Size
    Levels vent_levels;                   // custom and open vents
    int program = 0;                      // Program_Type
    int client_type = 1;                  // Client_Type
    bool binaural = false;
    int format = 0;               // Verification_Format
    std::vector<Signal> signals;  // empty: soft, average and loud speech
    std::optional<Override> compression_override;
    std::optional<Override> expansion_override;
    std::vector<Measured> measured;  // at most one per signal
};

// The default test signals: speech at soft, average and loud vocal effort.
std::vector<Signal> default_signals();

// True for the ABR transducers, whose thresholds come with an nHL-to-eHL
// correction in place of a UCL and bone conduction.
bool is_abr(int transducer);
// True for the custom and open vents, which take the vent's own correction
// levels.
bool vent_takes_levels(int vent);
// The unit of a transducer's levels when the client names none: nHL for ABR,
// ear-canal SPL for a probe microphone, HL otherwise.
int default_unit(int transducer);
// The client type of that age when the client names none: adult from 18 years.
int default_client_type(unsigned age_months);

// check_client (client_checks.h) with the age, the thresholds and the UCL
// named `age_where`, `thresholds_where` and `ucl_where`, the other fields by
// their JSON pointers.
void check_can_yield_targets(const Client& client, const std::string& age_where,
                             const std::string& thresholds_where, const std::string& ucl_where);

}  // namespace kelvra_client

#endif
