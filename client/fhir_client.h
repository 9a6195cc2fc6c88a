// A health record's audiogram in a client file: the thresholds the record
// gives, the rest of the client from the file or from a few shared values.
#ifndef KELVRA_CLIENT_FHIR_CLIENT_H
#define KELVRA_CLIENT_FHIR_CLIENT_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "fhir_audiogram.h"
#include "session.h"

namespace kelvra_client {

// Puts the record's thresholds into a client document of either form, as
// its "thresholds" in dB HL. A session takes each of its ears' thresholds
// from the record (only `ear`, when one is named). A one-ear document takes
// the thresholds of `ear`, or of the record's only ear. Throws InputError
// when the document gives thresholds the record gives too (one source only),
// when the ear to use is ambiguous (both ears and none named), or when the
// record has none for the ears asked for.
void put_fhir_thresholds(nlohmann::json& doc, const Fhir_Audiogram& audiogram,
                         std::optional<Ear> ear);

// A session document of the record's ears (only `ear`, when one is named):
// the id and age at the top, each ear with its thresholds and nothing else,
// for the caller to add the hearing aid and other fields to. Throws
// InputError when the record has no threshold of `ear`.
nlohmann::json fhir_session_document(const Fhir_Audiogram& audiogram, const std::string& id,
                                     unsigned age_months, std::optional<Ear> ear);

}  // namespace kelvra_client

#endif
