// Pure-tone thresholds from a health record: HL7 FHIR R4 Observation
// resources coded with LOINC, as a panel with one component per ear and
// frequency, as single Observations, or as a Bundle of either.
#ifndef KELVRA_CLIENT_FHIR_AUDIOGRAM_H
#define KELVRA_CLIENT_FHIR_AUDIOGRAM_H

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "client.h"

namespace kelvra_client {

// A health-record document is larger than a client file: a Bundle may carry
// other resources beside the audiogram.
constexpr std::size_t kMaxFhirFileBytes = 8 << 20;
constexpr std::size_t kMaxFhirNesting = 64;

// Air-conduction thresholds in dB HL per ear, in ascending frequency; an ear
// the document has no threshold for is empty.
struct Fhir_Audiogram {
    Levels left;
    Levels right;
};

// One pure-tone threshold code: its ear ("left" or "right") and frequency.
struct Loinc_Threshold {
    const char* code;
    const char* ear;
    unsigned short frequency;
};
// The codes read, in ascending frequency, left before right.
const Loinc_Threshold* loinc_thresholds(std::size_t* count);
// The panel code whose components are thresholds.
extern const char* const kLoincThresholdPanel;

// Reads the thresholds of a panel Observation, a single Observation or a
// Bundle of them. Throws InputError naming the JSON pointer of the entry for
// a status other than final, amended or corrected, a unit other than dB, a
// code that is not a threshold code, the same ear and frequency twice, a
// value outside the client file's threshold range, or a document with no
// threshold at all. Everything else in the document is ignored.
Fhir_Audiogram fhir_audiogram_from_json(const nlohmann::json& doc);
// The same from text, parsed as strictly as a client file.
Fhir_Audiogram fhir_audiogram_from_text(const std::string& text);

}  // namespace kelvra_client

#endif
