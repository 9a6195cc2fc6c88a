/*
 * Writes a record's thresholds into client JSON, either by adding them to a document the caller
 * already has or by building a bare session document around them. Both paths turn Levels into the
 * same JSON array and visit a session's ears in kEarOrder. Adding changes the caller's document in
 * place, one ear after the other, so an InputError on the second ear leaves the first ear's
 * thresholds written. A document of the wrong shape is left for the later reader to reject, so a
 * normal return does not prove that thresholds went in.
 */
#include "fhir_client.h"

#include "input_error.h"
#include "session_json.h"
#include "vocabulary.h"

namespace kelvra_client {
namespace {

using nlohmann::json;

constexpr int kHearingLevel = Tarvik::DataContainer::HL;

const Levels& levels_of(const Fhir_Audiogram& audiogram, Ear ear) {
    return ear == Ear::LEFT ? audiogram.left : audiogram.right;
}

json thresholds_json(const Levels& levels) {
    json out = json::array();
    for (const auto& e : levels) out.push_back({{"frequency", e.frequency}, {"level", e.level}});
    return out;
}

// Sets doc/assessment/thresholds (`where` is doc's JSON pointer), creating
// the assessment; thresholds already there are an error.
void put_thresholds(json& doc, const std::string& where, const Levels& levels) {
    // operator[] adds a null member when the key is missing, so the null test below covers both an
    // absent assessment and an explicit null.
    json& assessment = doc["assessment"];
    if (assessment.is_null()) assessment = json::object();
    if (!assessment.is_object()) return;  // the reader names the wrong type
    if (assessment.contains("thresholds"))
        throw InputError(where + "/assessment/thresholds",
                         "thresholds given here and in the FHIR document: give them once");
    // The record's levels are hearing levels: an assessment in another unit
    // would read them as something else.
    std::optional<int> unit;
    // A unit given as text decides; the transducer's default unit counts only without one. When
    // neither yields a unit, the check is passed over and the thresholds are written.
    if (assessment.contains("unit") && assessment["unit"].is_string())
        unit = units().find(assessment["unit"].get<std::string>());
    else if (assessment.contains("transducer") && assessment["transducer"].is_string())
        if (const auto t = transducers().find(assessment["transducer"].get<std::string>()))
            unit = default_unit(*t);
    if (unit && *unit != kHearingLevel)
        throw InputError(where + "/assessment/unit",
                         std::string("the FHIR document's thresholds are in dB HL; this "
                                     "assessment's levels are in ") +
                             units().word_of(*unit));
    assessment["thresholds"] = thresholds_json(levels);
}

std::string no_ear_message(Ear ear) {
    return std::string("the FHIR document holds no threshold of the ") + ear_word(ear) + " ear";
}

}  // namespace

void put_fhir_thresholds(json& doc, const Fhir_Audiogram& audiogram, std::optional<Ear> ear) {
    if (!doc.is_object()) return;  // the reader names the wrong type
    if (is_session_document(doc)) {
        json& ears = doc["ears"];
        if (!ears.is_object()) return;
        bool put = false;
        for (const Ear e : kEarOrder) {
            if (ear && *ear != e) continue;
            // One match is enough. With no ear named, both ears in the session and only left
            // levels in the record, the left ear gets thresholds and the right stays as it was.
            const auto it = ears.find(ear_word(e));
            if (it == ears.end() || levels_of(audiogram, e).empty()) continue;
            put_thresholds(*it, ear_path(e), levels_of(audiogram, e));
            put = true;
        }
        if (!put)
            throw InputError("/ears", ear ? no_ear_message(*ear)
                                          : "the FHIR document holds no threshold of the ears "
                                            "this session fits");
        return;
    }
    Ear chosen = Ear::RIGHT;
    if (ear) {
        chosen = *ear;
        if (levels_of(audiogram, chosen).empty()) throw InputError("", no_ear_message(chosen));
    } else if (!audiogram.left.empty() && !audiogram.right.empty()) {
        throw InputError("",
                         "the FHIR document holds both ears and this client file one: "
                         "choose the ear, or fit both with a session file (\"ears\")");
    } else {
        chosen = audiogram.left.empty() ? Ear::RIGHT : Ear::LEFT;
    }
    put_thresholds(doc, "", levels_of(audiogram, chosen));
}

json fhir_session_document(const Fhir_Audiogram& audiogram, const std::string& id,
                           unsigned age_months, std::optional<Ear> ear) {
    json doc = {{"id", id}, {"age_months", age_months}, {"ears", json::object()}};
    for (const Ear e : kEarOrder) {
        if ((ear && *ear != e) || levels_of(audiogram, e).empty()) continue;
        // In nlohmann::json a braced list whose elements are all pairs starting with a string
        // becomes an object, so this makes an assessment object holding the thresholds array.
        doc["ears"][ear_word(e)] = {
            {"assessment", {{"thresholds", thresholds_json(levels_of(audiogram, e))}}}};
    }
    if (doc["ears"].empty())
        throw InputError("", ear ? no_ear_message(*ear) : "the FHIR document holds no threshold");
    return doc;
}

}  // namespace kelvra_client
