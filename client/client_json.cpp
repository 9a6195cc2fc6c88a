/*
 * Reads a Client out of a client file's JSON, refusing it with an InputError at the first value
 * that does not fit. The section readers pass each value on together with its JSON pointer, so an
 * error raised deep in a list still names its exact place. Order matters: the age comes before the
 * client type, the transducer before the unit and the ABR correction, and the signals before the
 * measured responses that refer to them. The client is checked as a whole once its parts are read,
 * and the measured responses are read last. Text goes through parse_client_json first, which
 * bounds its size and nesting.
 */
#include "client_json.h"

#include <tarvik/input_signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "client_checks.h"
#include "json_text.h"
#include "verification.h"
#include "vocabulary.h"

namespace kelvra_client {
namespace {

using nlohmann::json;

// The document itself has the path "", so child("", "id") gives "/id" and child("/signal", 0)
// gives "/signal/0".
std::string child(const std::string& path, const std::string& key) { return path + "/" + key; }
std::string child(const std::string& path, std::size_t index) {
    return path + "/" + std::to_string(index);
}

// The words carry their article because they end a message after "got ". Signed, unsigned and
// floating numbers share the default case.
const char* type_name(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

// Refuses a key outside the allowed list, so that a misspelt optional field is an error and not
// silently ignored. The error points at the unknown key itself. Required fields are not looked for
// here: each caller tests for its own.
void require_object(const json& v, const std::string& path,
                    const std::vector<const char*>& allowed) {
    if (!v.is_object())
        throw InputError(path, std::string("expected an object, got ") + type_name(v));
    // The set serves the lookup; the vector keeps the caller's order for the list in the message.
    std::set<std::string> names(allowed.begin(), allowed.end());
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (names.count(it.key()) == 0) {
            std::string list;
            for (const char* n : allowed) list += std::string(list.empty() ? "" : ", ") + n;
            throw InputError(child(path, it.key()), "unknown field (known fields: " + list + ")");
        }
    }
}

// Taken from kClientFileFields so that the accepted names and the table cannot drift apart. A
// field added to the table is accepted at once, but has no effect until client_from_json also
// reads it.
std::vector<const char*> client_file_field_names() {
    std::vector<const char*> names;
    for (const ClientFileField& f : kClientFileFields) names.push_back(f.name);
    return names;
}

long long integer_in(const json& v, const std::string& path, long long lo, long long hi) {
    const std::string expected =
        "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // Compared while still unsigned: 18446744073709551615 would turn into -1 as a long long,
        // and the message would then rest on a value the file never gave.
        if (v.is_number_unsigned() &&
            v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            throw InputError(path, expected);
        const long long n = v.is_number_unsigned()
                                ? static_cast<long long>(v.get<unsigned long long>())
                                : v.get<long long>();
        if (n < lo || n > hi) throw InputError(path, expected);
        return n;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bounds are tested before the cast, because converting a double that does not fit the
        // integer type is undefined. A fraction fails the floor test and falls through to the
        // error.
        if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(lo) &&
            d <= static_cast<double>(hi))
            return static_cast<long long>(d);
    }
    // A number is quoted as written in JSON, such as "got 24.5"; anything else is named by its
    // type, such as "got a string".
    throw InputError(path, expected + ", got " + (v.is_number() ? v.dump() : type_name(v)));
}

// Tests only the wide range that holds for a level in any field. Limits that depend on the field
// or the unit need the whole client and are left to check_client.
double level_value(const json& v, const std::string& path) {
    if (!v.is_number())
        throw InputError(path, std::string("expected a level in dB, got ") + type_name(v));
    const double d = v.get<double>();
    if (!any_level(d)) throw InputError(path, any_level_expected() + ", got " + v.dump());
    return d;
}

// Strict on purpose of type: 0, 1 and "true" are refused, not converted.
bool boolean(const json& v, const std::string& path) {
    if (!v.is_boolean())
        throw InputError(path, std::string("expected true or false, got ") + type_name(v));
    return v.get<bool>();
}

// Turns a word of the file into the number its vocabulary gives it. A value of the wrong type is
// refused here with the list of choices; a string goes to value_of together with the path.
int word(const json& v, const std::string& path, const Vocabulary& vocabulary) {
    if (!v.is_string())
        throw InputError(path, std::string("expected a ") + vocabulary.what + " (" +
                                   vocabulary.choices() + "), got " + type_name(v));
    return vocabulary.value_of(v.get<std::string>(), path);
}

// Reads a list of levels in the order of the file, without sorting it. non_empty is for lists that
// mean nothing without an entry; where it is false, an empty array gives an empty list.
Levels levels(const json& v, const std::string& path, bool non_empty) {
    if (!v.is_array())
        throw InputError(
            path,
            std::string("expected an array of {\"frequency\", \"level\"}, got ") + type_name(v));
    if (non_empty && v.empty()) throw InputError(path, "expected at least one level");
    Levels out;
    // Keeps the index and not just the frequency, so that the error for a duplicate can point at
    // both entries.
    std::map<unsigned, std::size_t> seen;  // frequency -> index of its entry
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string at = child(path, i);
        require_object(v[i], at, {"frequency", "level"});
        // Presence is tested before the lookups below, because operator[] on a const json object
        // must not be given a key that is absent. The same holds for the other required fields in
        // these readers.
        if (!v[i].contains("frequency")) throw InputError(child(at, "frequency"), "missing");
        if (!v[i].contains("level")) throw InputError(child(at, "level"), "missing");
        // The range 1 to 65535 is enforced before the cast, so the value cannot wrap in an
        // unsigned short.
        const auto f = static_cast<unsigned short>(
            integer_in(v[i]["frequency"], child(at, "frequency"), 1, 65535));
        // emplace leaves an existing entry alone, so on a duplicate it returns the earlier index.
        // With 500 Hz in entries 0 and 2, the error stands at entry 2 and says "also at" entry 0.
        const auto first = seen.emplace(f, i);
        if (!first.second)
            throw InputError(child(at, "frequency"),
                             "frequency " + std::to_string(f) + " given twice (also at " +
                                 child(child(path, first.first->second), "frequency") + ")");
        out.push_back({f, level_value(v[i]["level"], child(at, "level"))});
    }
    return out;
}

// With %g a whole level shows no decimals: 65.0 gives "65 dB" and 62.5 gives "62.5 dB".
std::string db_text(double level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g dB", level);
    return buf;
}

// A signal of band levels: "speech bands 750/1500 Hz".
Signal band_signal(const json& v, const std::string& path, int type) {
    // The band levels already say how loud the signal is, so an effort or an overall level beside
    // them would be a second, conflicting answer. The caller has made sure that "levels" is
    // present.
    for (const char* other : {"effort", "level"}) {
        if (v.contains(other))
            throw InputError(child(path, other),
                             "a signal of band levels takes no \"" + std::string(other) + "\"");
    }
    Signal s;
    s.kind = Signal::BANDS;
    s.type = type;
    s.bands = levels(v["levels"], child(path, "levels"), true);
    // Only this copy is sorted, so the label does not depend on the order in the file: bands given
    // as 1500 then 750 read "750/1500". s.bands keeps the order of the file.
    std::vector<unsigned short> frequencies;
    for (const auto& e : s.bands) frequencies.push_back(e.frequency);
    std::sort(frequencies.begin(), frequencies.end());
    s.label = type == Tarvik::SPEECH     ? "speech bands "
              : type == Tarvik::PURETONE ? "pure tone bands "
                                         : "composite bands ";
    // The label holds frequencies but no levels, so two band signals of one type at the same
    // frequencies get the same label unless the file names them itself.
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        s.label += (i > 0 ? "/" : "") + std::to_string(frequencies[i]);
    s.label += " Hz";
    return s;
}

// Chooses among three forms: band levels whenever "levels" is present, then speech by effort or
// level, then a pure tone or composite by level. Without a "type" the signal is speech. Only the
// band form sets type here; for the others, kind tells what the signal is.
Signal signal(const json& v, const std::string& path) {
    require_object(v, path, {"type", "effort", "level", "levels", "label"});
    Signal s;
    const int type =
        v.contains("type") ? word(v["type"], child(path, "type"), signal_types()) : Tarvik::SPEECH;
    if (v.contains("levels")) {
        s = band_signal(v, path, type);
    } else if (type == Tarvik::SPEECH) {
        // The two tests are equal when both fields are present or both are absent, and either case
        // leaves the speech level undecided.
        if (v.contains("effort") == v.contains("level"))
            throw InputError(path, "speech needs exactly one of \"effort\" or \"level\"");
        if (v.contains("effort")) {
            s.kind = Signal::SPEECH_EFFORT;
            s.effort = word(v["effort"], child(path, "effort"), efforts());
            // For this kind, level holds the vocabulary's number for the effort and not a level in
            // dB, so look at kind before using it.
            s.level = s.effort;
            s.label = std::string(efforts().word_of(s.effort)) + " speech";
        } else {
            s.kind = Signal::SPEECH_LEVEL;
            s.level = level_value(v["level"], child(path, "level"));
            s.label = "speech " + db_text(s.level);
        }
    } else {
        if (v.contains("effort"))
            throw InputError(child(path, "effort"), "only speech has a vocal effort");
        if (!v.contains("level")) throw InputError(child(path, "level"), "missing");
        // Speech and band signals are handled above, so whatever is not a pure tone here is a
        // composite.
        s.kind = type == Tarvik::PURETONE ? Signal::PURE_TONE : Signal::COMPOSITE;
        s.level = level_value(v["level"], child(path, "level"));
        s.label =
            std::string(type == Tarvik::PURETONE ? "pure tone " : "composite ") + db_text(s.level);
    }
    // Done last, so that a label from the file replaces the built one in each of the forms.
    // Measured responses are listed under this label.
    if (v.contains("label")) {
        if (!v["label"].is_string()) throw InputError(child(path, "label"), "expected a string");
        s.label = v["label"].get<std::string>();
    }
    return s;
}

// A single number sets one overall value; anything else must be a list with at least one level per
// frequency. A value that is neither is refused by levels.
Override override_value(const json& v, const std::string& path) {
    Override o;
    if (v.is_number()) {
        o.overall = level_value(v, path);
    } else {
        o.levels = levels(v, path, true);
    }
    return o;
}

// The transducer is read first because both the default unit and the right to an ABR correction
// depend on it.
void read_assessment(const json& v, const std::string& path, Client& c) {
    require_object(
        v, path, {"transducer", "unit", "thresholds", "ucl", "bone_conduction", "abr_correction"});
    if (!v.contains("transducer")) throw InputError(child(path, "transducer"), "missing");
    c.transducer = word(v["transducer"], child(path, "transducer"), transducers());
    // The default goes in first and an explicit unit then replaces it, so c.unit is set whether or
    // not the file gives one.
    c.unit = default_unit(c.transducer);
    if (v.contains("unit")) c.unit = word(v["unit"], child(path, "unit"), units());
    if (!v.contains("thresholds")) throw InputError(child(path, "thresholds"), "missing");
    // Thresholds are required and need at least one entry. The optional lists after them may be
    // empty.
    c.thresholds = levels(v["thresholds"], child(path, "thresholds"), true);
    if (v.contains("ucl")) c.ucl = levels(v["ucl"], child(path, "ucl"), false);
    if (v.contains("bone_conduction"))
        c.bone_conduction = levels(v["bone_conduction"], child(path, "bone_conduction"), false);
    if (v.contains("abr_correction")) {
        // Refused rather than ignored: otherwise the file would hold a correction that had no
        // effect on the fitting.
        if (!is_abr(c.transducer))
            throw InputError(child(path, "abr_correction"),
                             "only ABR transducers take an nHL-to-eHL correction");
        c.abr_correction = levels(v["abr_correction"], child(path, "abr_correction"), false);
    }
}

// A field left out keeps the value the Client already has. Channels and vent each come in two
// forms, told apart by their JSON type.
void read_hearing_aid(const json& v, const std::string& path, Client& c) {
    require_object(v, path, {"style", "circuit", "channels", "vent", "program"});
    if (v.contains("style")) c.style = word(v["style"], child(path, "style"), styles());
    if (v.contains("circuit")) c.circuit = word(v["circuit"], child(path, "circuit"), circuits());
    if (v.contains("program")) c.program = word(v["program"], child(path, "program"), programs());
    if (v.contains("channels")) {
        const json& ch = v["channels"];
        const std::string at = child(path, "channels");
        // An array gives the cut-off frequencies themselves; any other value must be a channel
        // count from 1 to 17. One file therefore sets either cutoffs or channel_count, not both.
        if (ch.is_array()) {
            if (ch.empty()) throw InputError(at, "expected at least one cut-off frequency");
            for (std::size_t i = 0; i < ch.size(); ++i) {
                const auto f =
                    static_cast<unsigned short>(integer_in(ch[i], child(at, i), 1, 8000));
                // Each cut-off must be above the one before it, so equal ones are refused too:
                // [1000, 1000] fails at "/hearing_aid/channels/1".
                if (!c.cutoffs.empty() && f <= c.cutoffs.back())
                    throw InputError(child(at, i), "cut-off frequencies must ascend");
                c.cutoffs.push_back(f);
            }
        } else {
            c.channel_count = static_cast<int>(integer_in(ch, at, 1, 17));
        }
    }
    if (v.contains("vent")) {
        const json& vent = v["vent"];
        const std::string at = child(path, "vent");
        // A vent that takes no levels may be a plain word or an object with just a "type". A
        // custom or open vent must be an object, since a word has no place for its levels.
        if (vent.is_object()) {
            require_object(vent, at, {"type", "levels"});
            if (!vent.contains("type")) throw InputError(child(at, "type"), "missing");
            c.vent = word(vent["type"], child(at, "type"), vents());
            // Levels are required exactly when the vent takes them and refused otherwise, so that
            // given levels are never dropped without notice.
            if (vent_takes_levels(c.vent)) {
                if (!vent.contains("levels"))
                    throw InputError(child(at, "levels"),
                                     "missing: custom and open vents take their correction levels");
                c.vent_levels = levels(vent["levels"], child(at, "levels"), true);
            } else if (vent.contains("levels")) {
                throw InputError(child(at, "levels"), "only custom and open vents take levels");
            }
        } else {
            c.vent = word(vent, at, vents());
            if (vent_takes_levels(c.vent))
                throw InputError(at,
                                 "a custom or open vent is an object with \"type\" and \"levels\"");
        }
    }
}

// Measured responses by signal label, each a list of levels.
void read_measured(const json& v, const std::string& path, Client& c) {
    if (!v.is_object())
        throw InputError(
            path, std::string("expected an object of levels by signal name, got ") + type_name(v));
    // Two passes over the object: this one enters the names with empty lists, and the second fills
    // in the levels. c.signals must have been read before this.
    for (auto it = v.begin(); it != v.end(); ++it) c.measured.push_back({it.key(), {}});
    check_measured_signals(c);  // names first: a level list for no signal is wrong as a whole
    // Entry i belongs to the i-th key because the object is walked in the same order both times
    // and c.measured was empty at the start. Nothing may reorder or add entries between the
    // passes.
    std::size_t i = 0;
    // A signal name is free text and may hold a slash, as "speech bands 750/1500 Hz" does, so it
    // goes through pointer_token; joined as it stands, it would read as two steps of the path.
    for (auto it = v.begin(); it != v.end(); ++it, ++i)
        c.measured[i].levels = levels(it.value(), path + "/" + pointer_token(it.key()), true);
}

}  // namespace

// default_id names the client only when the file has no "id". The sections below are read in an
// order that later ones rely on, so keep it when adding a field.
Client client_from_json(const json& doc, const std::string& default_id) {
    require_object(doc, "", client_file_field_names());
    Client c;
    c.id = default_id;
    if (doc.contains("id")) {
        if (!doc["id"].is_string()) throw InputError("/id", "expected a string");
        c.id = doc["id"].get<std::string>();
        // An empty id would name the client "" in every output.
        if (c.id.empty())
            throw InputError("/id",
                             "an empty id: name the client, or leave id out (the file's "
                             "name is then its id)");
    }
    if (!doc.contains("age_months")) throw InputError("/age_months", "missing");
    c.age_months = static_cast<unsigned>(integer_in(doc["age_months"], "/age_months", 1, 65535));
    // The type follows from the age unless the file states one, so the age has to be read first.
    c.client_type = default_client_type(c.age_months);
    if (doc.contains("client_type"))
        c.client_type = word(doc["client_type"], "/client_type", client_types());
    if (doc.contains("binaural")) c.binaural = boolean(doc["binaural"], "/binaural");
    if (!doc.contains("assessment")) throw InputError("/assessment", "missing");
    read_assessment(doc["assessment"], "/assessment", c);
    if (doc.contains("transforms")) {
        const json& t = doc["transforms"];
        if (!t.is_array()) throw InputError("/transforms", "expected an array");
        // Transforms keep the order of the file, so an index in c.transforms is also the index in
        // an error's path. The procedure is optional; the type and at least one value are not.
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string at = child("/transforms", i);
            require_object(t[i], at, {"type", "procedure", "values"});
            Transform tr;
            if (!t[i].contains("type")) throw InputError(child(at, "type"), "missing");
            tr.type = word(t[i]["type"], child(at, "type"), transform_types());
            if (t[i].contains("procedure"))
                tr.procedure = word(t[i]["procedure"], child(at, "procedure"), procedures());
            if (!t[i].contains("values")) throw InputError(child(at, "values"), "missing");
            tr.values = levels(t[i]["values"], child(at, "values"), true);
            c.transforms.push_back(std::move(tr));
        }
    }
    if (doc.contains("hearing_aid")) read_hearing_aid(doc["hearing_aid"], "/hearing_aid", c);
    if (doc.contains("signal")) {
        const json& s = doc["signal"];
        // A single signal may stand without an array. Both forms end in c.signals, but their error
        // paths differ: "/signal" for the single one, "/signal/0" for the first of a list.
        if (s.is_array()) {
            if (s.empty()) throw InputError("/signal", "expected at least one signal");
            for (std::size_t i = 0; i < s.size(); ++i)
                c.signals.push_back(signal(s[i], child("/signal", i)));
        } else {
            c.signals.push_back(signal(s, "/signal"));
        }
    }
    if (doc.contains("format")) c.format = word(doc["format"], "/format", formats());
    if (doc.contains("overrides")) {
        const json& o = doc["overrides"];
        require_object(o, "/overrides", {"compression_threshold", "expansion_threshold"});
        if (o.contains("compression_threshold"))
            c.compression_override =
                override_value(o["compression_threshold"], "/overrides/compression_threshold");
        if (o.contains("expansion_threshold"))
            c.expansion_override =
                override_value(o["expansion_threshold"], "/overrides/expansion_threshold");
    }
    // These checks compare fields with each other, so they need the sections above to be read
    // already. The measured responses are not yet in the client at this point; read_measured
    // checks them itself.
    check_client(c, json_field_names());
    if (doc.contains("measured")) read_measured(doc["measured"], "/measured", c);
    return c;
}

// The size and nesting limits apply here only. A caller that hands client_from_json a document of
// its own does without them.
json parse_client_json(const std::string& text) {
    return json_from_text(text, "a client file", kMaxClientFileBytes, kMaxClientNesting);
}

Client client_from_json_text(const std::string& text, const std::string& default_id) {
    return client_from_json(parse_client_json(text), default_id);
}

}  // namespace kelvra_client
