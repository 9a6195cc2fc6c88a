/*
 * Builds the client to fit from the thresholds of a FHIR record, in one of two ways. Without a
 * client file, a session document is made from the record and the age, the hearing-aid options are
 * written into it, and the result is parsed. With a client file, the thresholds are put into that
 * file's JSON before it is parsed. Both ways end in client_file_from_json, so the same reader
 * judges either document. An InputError caught on the way becomes a Fhir_Failure naming the file
 * to blame, or no file when an option is wrong.
 */
#include "fhir_input.h"

#include <tarvik/levels.h>

#include "client.h"
#include "client_json.h"
#include "fhir_client.h"
#include "file_input.h"
#include "json_text.h"
#include "vocabulary.h"

namespace kelvra_fit {
namespace {

using kelvra_client::Ear;
using kelvra_client::InputError;
using nlohmann::json;

// The hearing-aid and assessment fields the options give each ear; a word
// is checked here so its error names the option, not a place in a file.
void add_options(json& doc, const Fhir_Options& o) {
    const int transducer = kelvra_client::transducers().value_of(o.transducer, "--transducer");
    // The record's levels are hearing levels: an ABR or ear-canal assessment
    // would read them as nHL or SPL.
    const int unit = kelvra_client::default_unit(transducer);
    if (unit != Tarvik::DataContainer::HL)
        throw InputError("--transducer", "the FHIR document's thresholds are in dB HL; " +
                                             o.transducer + " thresholds are in " +
                                             kelvra_client::units().word_of(unit));
    // Called for the check alone: the number is dropped, and the word itself goes into the
    // document below.
    if (!o.style.empty()) kelvra_client::styles().value_of(o.style, "--style");
    if (!o.circuit.empty()) kelvra_client::circuits().value_of(o.circuit, "--circuit");
    // An option holds a single word, which leaves no place for the levels such a vent needs.
    if (!o.vent.empty() &&
        kelvra_client::vent_takes_levels(kelvra_client::vents().value_of(o.vent, "--vent")))
        throw InputError("--vent", "the " + o.vent +
                                       " vent takes its correction levels: give it in a client "
                                       "file (\"hearing_aid\": {\"vent\": {\"type\", "
                                       "\"levels\"}})");
    // The options hold one value, not one per ear, so each ear gets the same. A key whose option
    // was not given is left out rather than written empty, which leaves its default to the reader.
    for (auto& ear : doc["ears"]) {
        ear["assessment"]["transducer"] = o.transducer;
        json aid = json::object();
        if (!o.style.empty()) aid["style"] = o.style;
        if (!o.circuit.empty()) aid["circuit"] = o.circuit;
        if (!o.vent.empty()) aid["vent"] = o.vent;
        if (o.channels) aid["channels"] = *o.channels;
        ear["hearing_aid"] = aid;
    }
}

// The transducer has a default instead of an empty value, so it counts as given when it differs
// from insert-foamtip.
bool has_client_options(const Fhir_Options& o) {
    return o.age_months || o.transducer != Fhir_Options{}.transducer || !o.style.empty() ||
           !o.circuit.empty() || !o.vent.empty() || o.channels;
}

}  // namespace

std::optional<kelvra_client::ClientFile> fhir_client_file(const Fhir_Options& options,
                                                          const std::string& client_path,
                                                          Fhir_Failure& failure) {
    std::optional<Ear> ear;
    if (!options.ear.empty()) ear = kelvra_client::ear_of_word(options.ear);

    std::string text;
    // Holds the reason of a failed read or of a failed parse, and the record is parsed only after
    // a good read.
    std::string problem =
        read_whole_file(options.file, text, kelvra_client::kMaxFhirFileBytes, "a FHIR document");
    kelvra_client::Fhir_Audiogram audiogram;
    try {
        if (problem.empty()) audiogram = kelvra_client::fhir_audiogram_from_text(text);
    } catch (const InputError& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        failure = {options.file, problem};
        return std::nullopt;
    }

    if (client_path.empty()) {
        // Must come before the session document, which dereferences age_months.
        if (!options.age_months) {
            failure = {"",
                       "--audiogram-fhir without a client file needs --age-months (and takes "
                       "--transducer, --style, --circuit, --channels and --vent)"};
            return std::nullopt;
        }
        try {
            json doc = kelvra_client::fhir_session_document(audiogram, file_stem(options.file),
                                                            *options.age_months, ear);
            add_options(doc, options);
            return kelvra_client::client_file_from_json(doc, file_stem(options.file));
        } catch (const InputError& e) {
            // A word the options give is named by its option; the rest
            // (a record too sparse to fit, say) belongs to the record.
            failure = {e.where().rfind("--", 0) == 0 ? "" : options.file, e.what()};
            return std::nullopt;
        }
    }

    // Refused, as they would otherwise be dropped without a word. --ear is not among them: it
    // still picks the thresholds to put in below.
    if (has_client_options(options)) {
        failure = {client_path,
                   "the client file describes the client: --age-months, "
                   "--transducer, --style, --circuit, --channels and --vent are "
                   "for --audiogram-fhir without one"};
        return std::nullopt;
    }
    // text still holds the FHIR record and read_whole_file appends: without this the client file
    // would follow the record in one string and be measured together with it.
    text.clear();
    problem =
        read_whole_file(client_path, text, kelvra_client::kMaxClientFileBytes, "a client file");
    if (!problem.empty()) {
        failure = {client_path, problem};
        return std::nullopt;
    }
    try {
        json doc =
            kelvra_client::json_from_text(text, "a client file", kelvra_client::kMaxClientFileBytes,
                                          kelvra_client::kMaxClientNesting);
        // Put in before the parse, so the reader sees the client file with the record's thresholds
        // already in place.
        kelvra_client::put_fhir_thresholds(doc, audiogram, ear);
        return kelvra_client::client_file_from_json(doc, file_stem(client_path));
    } catch (const InputError& e) {
        failure = {client_path, e.what()};
        return std::nullopt;
    }
}

}  // namespace kelvra_fit
