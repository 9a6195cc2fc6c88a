/*
 * Reads pure-tone thresholds for both ears from a FHIR Observation or a Bundle of them. A Reader
 * walks the document: each Observation passes a status check, its LOINC code tells whether it is a
 * panel or a single result, and each result is then checked for unit, range and repetition before
 * it joins its ear's list. The results seen so far are shared across the whole document, so a
 * repeat is found even between separate Observations. Anything that cannot be read with one clear
 * meaning raises an InputError with its JSON pointer.
 */
#include "fhir_audiogram.h"

#include <tarvik/level_ranges.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "input_error.h"
#include "json_text.h"

namespace kelvra_client {

const char* const kLoincThresholdPanel = "89015-2";

namespace {

using nlohmann::json;

constexpr const char* kLoincSystem = "http://loinc.org";
constexpr const char* kUcumSystem = "http://unitsofmeasure.org";

// One code stands for one ear at one frequency, with seven frequencies per ear. threshold()
// compares the ear with "left" and puts anything else on the right, so keep to these two words.
const Loinc_Threshold kThresholdCodes[] = {
    {"89024-4", "left", 500},   {"89025-1", "right", 500},  {"89016-0", "left", 1000},
    {"89017-8", "right", 1000}, {"89018-6", "left", 2000},  {"89019-4", "right", 2000},
    {"89020-2", "left", 3000},  {"89021-0", "right", 3000}, {"89022-8", "left", 4000},
    {"89023-6", "right", 4000}, {"89026-9", "left", 6000},  {"89027-7", "right", 6000},
    {"89028-5", "left", 8000},  {"89029-3", "right", 8000},
};

// Keys are escaped for use in a JSON pointer before they are joined.
std::string child(const std::string& path, const std::string& key) {
    return path + "/" + pointer_token(key);
}
std::string child(const std::string& path, std::size_t index) {
    return path + "/" + std::to_string(index);
}

// Returns null for a code outside the table; the caller turns that into an error.
const Loinc_Threshold* threshold_code(const std::string& code) {
    for (const Loinc_Threshold& t : kThresholdCodes)
        if (code == t.code) return &t;
    return nullptr;
}

// Gives null both for an absent key and for a value that is no object, so lookups can be chained
// on malformed input without testing types first. A key whose value is JSON null still counts as
// present. The pointer leads into the document and lives no longer than it.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A string appears in messages without its quotes; other values appear as their JSON text.
std::string text_of(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// The LOINC code of a CodeableConcept at `path`.
std::string loinc_code(const json* concept, const std::string& path) {
    if (concept == nullptr) throw InputError(path, "missing");
    const json* codings = member(*concept, "coding");
    if (codings == nullptr || !codings->is_array())
        throw InputError(path, "expected a CodeableConcept with a \"coding\" array");
    // One result is one ear and frequency: two LOINC codes would read two ways.
    std::string found;
    // Codings of other systems may stand beside the LOINC one and are passed over, as are
    // incomplete ones. The same LOINC code given twice does no harm; two different ones are
    // refused.
    for (const json& coding : *codings) {
        const json* system = member(coding, "system");
        const json* code = member(coding, "code");
        if (system == nullptr || !system->is_string() || *system != kLoincSystem ||
            code == nullptr || !code->is_string())
            continue;
        const std::string text = code->get<std::string>();
        if (!found.empty() && text != found)
            throw InputError(path, "two LOINC codes, " + found + " and " + text +
                                       ": a result is one ear at one frequency");
        found = text;
    }
    if (found.empty())
        throw InputError(path, std::string("no LOINC coding (system ") + kLoincSystem + ")");
    return found;
}

// Serves one document: call document() once, then take().
class Reader {
  public:
    void document(const json& doc) {
        const json* type = member(doc, "resourceType");
        if (!doc.is_object() || type == nullptr)
            throw InputError("/resourceType", "missing: expected a FHIR Observation or Bundle");
        // Comparing a JSON value that is not a string with a word is simply false, so a
        // resourceType of the wrong type ends in the last branch, which quotes it.
        if (*type == "Bundle") {
            const json* entries = member(doc, "entry");
            if (entries == nullptr) throw InputError("/entry", "missing: a Bundle without entries");
            if (!entries->is_array()) throw InputError("/entry", "expected an array");
            // Only Observations directly in the entries are read; a Bundle inside a Bundle is
            // passed over. An Observation of something other than a threshold is not skipped but
            // ends in an error, because its code is not in the table.
            for (std::size_t i = 0; i < entries->size(); ++i) {
                const json* resource = member((*entries)[i], "resource");
                // Patients, practitioners and other resources are not read.
                if (resource == nullptr || !resource->is_object()) continue;
                const json* kind = member(*resource, "resourceType");
                if (kind != nullptr && *kind == "Observation")
                    observation(*resource, child(child("/entry", i), "resource"));
            }
        } else if (*type == "Observation") {
            observation(doc, "");
        } else {
            throw InputError("/resourceType",
                             "expected \"Observation\" or \"Bundle\", got " + text_of(*type));
        }
        // Reached also when the document is well formed but each result gives a reason for having
        // no value.
        if (out_.left.empty() && out_.right.empty())
            throw InputError("", "no pure-tone threshold in the document");
        // Results may come in any order. An ear holds a frequency at most once, because
        // threshold() refuses repeats, so the sorted order is fully determined.
        for (Levels* ear : {&out_.left, &out_.right})
            std::sort(ear->begin(), ear->end(),
                      [](const auto& a, const auto& b) { return a.frequency < b.frequency; });
    }

    // Moves the result out, so a second call would not return it again.
    Fhir_Audiogram take() { return std::move(out_); }

  private:
    // The status is checked before anything else, so a preliminary result stops the reading even
    // if its code is unknown.
    void observation(const json& obs, const std::string& path) {
        check_status(member(obs, "status"), child(path, "status"));
        const std::string code = loinc_code(member(obs, "code"), child(path, "code"));
        if (code == kLoincThresholdPanel) {
            const json* components = member(obs, "component");
            // A panel whose results are separate Observations (hasMember)
            // carries no values of its own.
            if (components == nullptr) return;
            if (!components->is_array())
                throw InputError(child(path, "component"), "expected an array");
            // Components have no status check of their own: the one made for the panel covers
            // them. A component coded as a panel is refused, since that code is not in the
            // threshold table.
            for (std::size_t i = 0; i < components->size(); ++i) {
                const std::string at = child(child(path, "component"), i);
                const json& c = (*components)[i];
                threshold(c, loinc_code(member(c, "code"), child(at, "code")), at);
            }
            return;
        }
        threshold(obs, code, path);
    }

    // Another status, such as preliminary, is an error and not a reason to skip the result, so the
    // user learns why it was not used.
    static void check_status(const json* status, const std::string& path) {
        if (status == nullptr) throw InputError(path, "missing");
        const std::string s = text_of(*status);
        // "corrected" is a kind of "amended" result.
        if (s != "final" && s != "amended" && s != "corrected")
            throw InputError(path,
                             "status " + s + ": only final, amended or corrected results are read");
    }

    // An Observation or a panel component coded `code`.
    void threshold(const json& item, const std::string& code, const std::string& path) {
        // The code alone decides the ear and the frequency; no other field of the item is
        // consulted for them.
        const Loinc_Threshold* t = threshold_code(code);
        if (t == nullptr)
            throw InputError(path, "LOINC " + code + " is not a pure-tone threshold code");
        const json* quantity = member(item, "valueQuantity");
        if (quantity == nullptr) {
            // "Not measured" is a reason for no value, not an error.
            if (member(item, "dataAbsentReason") != nullptr) return;
            throw InputError(child(path, "valueQuantity"),
                             "missing (and no dataAbsentReason says why)");
        }
        const std::string qpath = child(path, "valueQuantity");
        // A value beside a reason for none, or a bound ("> 120": no response
        // up to the audiometer's limit), is no threshold to fit.
        if (member(item, "dataAbsentReason") != nullptr)
            throw InputError(child(path, "dataAbsentReason"),
                             "a reason for no value beside a value: give one of them");
        if (const json* comparator = member(*quantity, "comparator"))
            throw InputError(child(qpath, "comparator"),
                             "a threshold given as " + text_of(*comparator) +
                                 " a level is a bound, not a threshold (for no response, "
                                 "leave the value out and give a dataAbsentReason)");
        // The unit is settled before the number is looked at, because the range below holds for dB
        // HL only.
        check_unit(*quantity, qpath);
        const json* value = member(*quantity, "value");
        if (value == nullptr || !value->is_number())
            throw InputError(child(qpath, "value"), "expected a number in dB HL");
        const double level = value->get<double>();
        const Tarvik::Level_Range range = Tarvik::threshold_range(Tarvik::DataContainer::HL);
        // Finiteness is tested separately, so the refusal of NaN does not depend on how the range
        // compares it.
        if (!std::isfinite(level) || !range.holds(level))
            throw InputError(child(qpath, "value"),
                             "expected a threshold from " + number_text(range.low) + " to " +
                                 number_text(range.high) + " dB HL, got " + number_text(level));
        // The key is the ear with the frequency, so left and right at 500 Hz do not clash. emplace
        // keeps the first path, which the error quotes. A result without a value has returned
        // earlier and takes no place here, so a measured one for the same ear and frequency may
        // still follow.
        const auto first = seen_.emplace(std::make_pair(std::string(t->ear), t->frequency), path);
        if (!first.second)
            throw InputError(path, std::string(t->ear) + " ear at " + std::to_string(t->frequency) +
                                       " Hz given twice (also at " + first.first->second + ")");
        (std::strcmp(t->ear, "left") == 0 ? out_.left : out_.right)
            .push_back({t->frequency, level});
    }

    // dB as UCUM codes it, or as the unit's text where no code is given.
    static void check_unit(const json& quantity, const std::string& path) {
        // A code decides alone, and the unit's text is then not looked at. The system may be left
        // out, but one that is given must be UCUM. The match is exact, so "db" is refused.
        const json* code = member(quantity, "code");
        const json* system = member(quantity, "system");
        if (code != nullptr) {
            if (system != nullptr && *system != kUcumSystem)
                throw InputError(child(path, "system"), "expected the UCUM system " +
                                                            std::string(kUcumSystem) + ", got " +
                                                            text_of(*system));
            if (*code != "dB")
                throw InputError(child(path, "code"),
                                 "unit " + text_of(*code) + " is not dB (hearing level)");
            return;
        }
        // Without a code the text has to say it, either as "dB" or as "dB HL".
        const json* unit = member(quantity, "unit");
        if (unit == nullptr) throw InputError(path, "no unit: expected dB (UCUM code \"dB\")");
        if (*unit != "dB" && *unit != "dB HL")
            throw InputError(child(path, "unit"),
                             "unit " + text_of(*unit) + " is not dB (hearing level)");
    }

    Fhir_Audiogram out_;
    // Kept beside out_ because the levels there do not record where in the document they came
    // from.
    std::map<std::pair<std::string, unsigned short>, std::string> seen_;  // -> path
};

}  // namespace

// Returns the table itself, not a copy, and sets count to its 14 entries.
const Loinc_Threshold* loinc_thresholds(std::size_t* count) {
    *count = sizeof kThresholdCodes / sizeof kThresholdCodes[0];
    return kThresholdCodes;
}

// Each call has its own Reader, so results seen in one document do not count as repeats in the
// next.
Fhir_Audiogram fhir_audiogram_from_json(const json& doc) {
    Reader reader;
    reader.document(doc);
    return reader.take();
}

// The limits on size and nesting apply to text only; a document that is already parsed goes
// straight to the function above.
Fhir_Audiogram fhir_audiogram_from_text(const std::string& text) {
    return fhir_audiogram_from_json(
        json_from_text(text, "a FHIR document", kMaxFhirFileBytes, kMaxFhirNesting));
}

}  // namespace kelvra_client
