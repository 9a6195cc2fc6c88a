// kelvra-fit --audiogram-fhir: a client whose thresholds come from a health
// record, the rest from a client file or from a few options.
#ifndef KELVRA_FIT_FHIR_INPUT_H
#define KELVRA_FIT_FHIR_INPUT_H

#include <optional>
#include <string>

#include "session_json.h"

namespace kelvra_fit {

struct Fhir_Options {
    std::string file;                    // --audiogram-fhir
    std::string ear;                     // --ear: "left", "right" or "" for every ear
    std::optional<unsigned> age_months;  // --age-months (without a client file)
    std::string transducer = "insert-foamtip";
    std::string style, circuit, vent;  // "" for the client file's defaults
    std::optional<int> channels;
};

// What went wrong, and in which file ("" when an option is wrong).
struct Fhir_Failure {
    std::string file;
    std::string message;
};

// Reads the record and the client file (`client_path`, or none) into the
// client to fit; on failure fills `failure` and returns nothing.
std::optional<kelvra_client::ClientFile> fhir_client_file(const Fhir_Options& options,
                                                          const std::string& client_path,
                                                          Fhir_Failure& failure);

}  // namespace kelvra_fit

#endif
