// The fitting page's way into the library: the data file loaded through the
// library's own loader, and a client file (one ear or a session of both) given
// as kelvra-fit JSON text, read by the client layer's own reader and fitted by
// its own loop. Out come the reader's
// errors with their JSON pointers, and either the fitting's numbers as
// JavaScript values (what the page draws on every edit) or kelvra-fit's
// outputs as text: the JSON of every report, the tidy CSV rows and the
// SPLogram (what the page downloads).
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <tarvik/tarvik.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "fhir_audiogram.h"
#include "kelvra_client.h"

namespace {

using emscripten::val;
using nlohmann::json;
using namespace kelvra_client;

// What a fitting gives the page. `ok` false: `errors` holds the reader's or
// the library's complaint ([{"path": JSON pointer or "", "message"}]).
struct FitResult {
    bool ok = false;
    std::string errors = "[]";
    std::string client;   // the client as read, every default filled in, in words
    std::string reports;  // kelvra-fit --output json
    std::string csv;      // kelvra-fit --output csv, when asked for
    std::string svg;      // kelvra-fit --plot
};

// Loads kelvra.dat from a folder of the module's file system; "" when the
// library's check passes it and it loads, else what is wrong (naming the
// first table the file lacks). A refused file is not loaded.
std::string load_data(const std::string& folder) {
    const std::string problem = data_folder_problem(folder);
    if (!problem.empty()) return problem;
    if (Tarvik::Kelvra::set_tarvik_path(folder.c_str())) return "";
    return data_file_path(folder) +
           ": the data file holds no table this build can read "
           "(missing, damaged, or enciphered with another key)";
}

// The package version, and the API level get_tarvik_version() gives (not a version of its own).
int api_level() { return Tarvik::Kelvra::get_tarvik_version(); }
std::string version() { return KELVRA_VERSION_STRING; }

// Every vocabulary the client format uses, as {"transducer": [{"word", "value"}], ...}.
std::string vocabulary() {
    const Vocabulary* all[] = {&transducers(),  &units(),    &transform_types(), &procedures(),
                               &styles(),       &circuits(), &vents(),           &programs(),
                               &client_types(), &formats(),  &efforts(),         &signal_types()};
    json doc = json::object();
    for (const Vocabulary* v : all) {
        json words = json::array();
        for (const Word& w : v->words) words.push_back({{"word", w.word}, {"value", w.value}});
        doc[v->what] = words;
    }
    return doc.dump();
}

json client_words(const Client& c, const Fit& fit) {
    json signals = json::array();
    for (const SignalFit& s : fit.signals) signals.push_back(s.label);
    const SignalFit* reference = reference_signal(fit);
    return {{"id", c.id},
            {"age_months", c.age_months},
            {"client_type", client_types().word_of(c.client_type)},
            {"binaural", c.binaural},
            {"transducer", transducers().word_of(c.transducer)},
            {"unit", units().word_of(c.unit)},
            {"style", styles().word_of(c.style)},
            {"circuit", circuits().word_of(c.circuit)},
            {"vent", vents().word_of(c.vent)},
            {"program", programs().word_of(c.program)},
            {"format", formats().word_of(c.format)},
            {"signals", signals},
            {"reference_signal",
             reference == nullptr ? -1 : static_cast<int>(reference - fit.signals.data())}};
}

std::string error_list(const InputError& e) {
    return json::array({{{"path", e.where()}, {"message", e.message()}}}).dump();
}

// kelvra-fit's outputs for a client file of either form: for a session, its
// JSON by ear, CSV rows with the ear column and the SPLogram of both ears.
// The CSV rows cost more than the fitting itself here (emscripten's printf
// works in software long double), so the page asks for them on download only.
FitResult fit(const std::string& text, const std::string& default_id, bool with_csv) {
    FitResult r;
    try {
        const ClientFile file = client_file_from_json_text(text, default_id);
        if (file.session) {
            const SessionFit fit = fit_session(*file.session);
            const std::string no_targets = no_targets_reason(fit);
            if (!no_targets.empty()) throw InputError("", no_targets);
            r.reports = session_fit_to_json(fit).dump(2) + "\n";
            if (with_csv) {
                r.csv = ear_csv_header();
                append_session_csv_rows(r.csv, fit);
            }
            r.svg = session_splogram_svg(*file.session, fit);
        } else {
            const Client& client = *file.client;
            const Fit fit = fit_client(client);
            // As kelvra-fit refuses it: a fitting without targets is an error, never an empty page.
            const std::string no_targets = no_targets_reason(fit);
            if (!no_targets.empty()) throw InputError("", no_targets);
            r.client = client_words(client, fit).dump();
            r.reports = fit_to_json(fit).dump(2) + "\n";
            if (with_csv) {
                std::ostringstream csv;
                write_csv_header(csv);
                write_csv_rows(csv, fit);
                r.csv = csv.str();
            }
            r.svg = client_splogram_svg(client, fit);
        }
        r.ok = true;
    } catch (const InputError& e) {
        r.errors = error_list(e);
    } catch (const std::bad_alloc&) {
        r.errors = json::array({{{"path", ""}, {"message", "out of memory"}}}).dump();
    }
    return r;
}

// The unit word a transducer's levels are in when the client names none.
std::string default_unit_word(const std::string& transducer) {
    const std::optional<int> t = transducers().find(transducer);
    return t ? units().word_of(default_unit(*t)) : "";
}

// A JavaScript typed array holding a copy of `v` (one copy, no per-element calls).
template <typename T>
val typed_array(const char* type, const std::vector<T>& v) {
    return val::global(type).new_(emscripten::typed_memory_view(v.size(), v.data()));
}

// A long UTF-8 text (an SVG) as a JavaScript string, decoded in one call:
// the std::string binding walks the text byte by byte in JavaScript first.
val js_text(const std::string& text) {
    static const val decoder = val::global("TextDecoder").new_();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return decoder.call<val>("decode", emscripten::typed_memory_view(text.size(), bytes));
}

// A small JSON value (the client's words) as the same JavaScript value.
val to_val(const json& j) {
    if (j.is_object()) {
        val out = val::object();
        for (auto it = j.begin(); it != j.end(); ++it) out.set(it.key(), to_val(it.value()));
        return out;
    }
    if (j.is_array()) {
        val out = val::array();
        for (const json& e : j) out.call<void>("push", to_val(e));
        return out;
    }
    if (j.is_string()) return val(j.get<std::string>());
    if (j.is_boolean()) return val(j.get<bool>());
    if (j.is_number()) return val(j.get<double>());
    return val::null();
}

val view_errors(const std::string& where, const std::string& message) {
    val e = val::object();
    e.set("path", where);
    e.set("message", message);
    val list = val::array();
    list.call<void>("push", e);
    return list;
}

// The whole fitting in a few flat parts, so that crossing into JavaScript
// costs a dozen calls however many levels there are (page.js makes the
// objects it draws from them):
//   names    "name\tunit\n" of every quantity: the assessment's, then each
//            signal's in order
//   counts   Uint32Array: the assessment's number of quantities, then each signal's
//   lengths  Uint32Array: each quantity's number of levels
//   frequencies, levels  Uint16Array and Float64Array of every level in order
//   values   "name\tunit\n" of every value (SII, deviation summaries), by signal
//   valueCounts  Uint32Array: each signal's number of values
//   valueNumbers, valueFrequencies  Float64Array and Uint16Array of them
//   labels   "label\n" of every signal
struct FlatFit {
    std::string names, values, labels;
    std::vector<unsigned> counts, lengths, value_counts;
    std::vector<unsigned short> frequencies, value_frequencies;
    std::vector<double> levels, value_numbers;

    explicit FlatFit(const Fit& fit) {
        add(fit.assessment);
        for (const SignalFit& s : fit.signals) {
            labels += s.label + "\n";
            add(s.quantities);
            value_counts.push_back(static_cast<unsigned>(s.values.size()));
            for (const Value& v : s.values) {
                values += v.name + "\t" + v.unit + "\n";
                value_numbers.push_back(v.value);
                value_frequencies.push_back(v.frequency);
            }
        }
    }

    void add(const std::vector<Quantity>& list) {
        counts.push_back(static_cast<unsigned>(list.size()));
        for (const Quantity& q : list) {
            names += q.name + "\t" + q.unit + "\n";
            lengths.push_back(static_cast<unsigned>(q.levels.size()));
            for (const Tarvik::element& e : q.levels) {
                frequencies.push_back(e.frequency);
                levels.push_back(e.level);
            }
        }
    }

    void set_on(val& r) const {
        r.set("names", names);
        r.set("counts", typed_array("Uint32Array", counts));
        r.set("lengths", typed_array("Uint32Array", lengths));
        r.set("frequencies", typed_array("Uint16Array", frequencies));
        r.set("levels", typed_array("Float64Array", levels));
        r.set("values", values);
        r.set("valueCounts", typed_array("Uint32Array", value_counts));
        r.set("valueNumbers", typed_array("Float64Array", value_numbers));
        r.set("valueFrequencies", typed_array("Uint16Array", value_frequencies));
        r.set("labels", labels);
    }
};

// What the page shows of one ear's fitting, straight from it: {ok: true,
// client: {the words of client_words}, format, warnings (kelvra-fit's, one
// sentence each), svg (the ear's SPLogram in its colours; the one-ear form's
// plain one), and the parts of FlatFit}; or {ok:
// false, errors: [{path, message}]}, a path within a session file.
val ear_view(const Client& client, std::optional<Ear> ear) {
    val r = val::object();
    try {
        Session one;
        if (ear) one.ear(*ear) = client;
        const Fit fit = ear ? std::move(fit_session(one).ears.front().fit) : fit_client(client);
        const std::string no_targets = no_targets_reason(fit);
        if (!no_targets.empty()) throw InputError(ear ? ear_path(*ear) : "", no_targets);
        r.set("client", to_val(client_words(client, fit)));
        r.set("format", fit.format);
        val warnings = val::array();
        for (const std::string& w : fit.warnings) warnings.call<void>("push", w);
        r.set("warnings", warnings);
        FlatFit(fit).set_on(r);
        if (ear) {
            const Fit spl = real_ear_spl_fit(client, fit);
            r.set("svg", js_text(ears_splogram_svg({{*ear, &spl}})));
        } else {
            r.set("svg", js_text(client_splogram_svg(client, fit)));
        }
        r.set("ok", true);
    } catch (const InputError& e) {
        r.set("ok", false);
        r.set("errors", view_errors(e.where(), e.message()));
    } catch (const std::bad_alloc&) {
        r.set("ok", false);
        r.set("errors", view_errors("", "out of memory"));
    }
    return r;
}

// A client file of either form read by kelvra-fit's reader and fitted: {ok:
// false, errors} when the file is wrong as read; else {ok: true, form:
// "client", client: ear view} for the one-ear form, or {ok: true, form:
// "session", binaural, right, left: ear views} of the ears present and named
// in `ears` ("right,left", "left", ...: an edit refits the ears it changed;
// the file is read whole every time).
val fit_file_view(const std::string& text, const std::string& default_id, const std::string& ears) {
    val r = val::object();
    try {
        const ClientFile file = client_file_from_json_text(text, default_id);
        r.set("ok", true);
        if (!file.session) {
            r.set("form", "client");
            r.set("client", ear_view(*file.client, std::nullopt));
            return r;
        }
        r.set("form", "session");
        r.set("binaural", file.session->binaural);
        for (Ear e : file.session->ears()) {
            const std::string word = ear_word(e);
            if (("," + ears + ",").find("," + word + ",") != std::string::npos)
                r.set(word, ear_view(*file.session->ear(e), e));
        }
    } catch (const InputError& e) {
        r.set("ok", false);
        r.set("errors", view_errors(e.where(), e.message()));
    } catch (const std::bad_alloc&) {
        r.set("ok", false);
        r.set("errors", view_errors("", "out of memory"));
    }
    return r;
}

// The thresholds of a health record's FHIR document, by the client layer's
// reader: {ok: true, right: [[frequency, dB HL], ...], left: [...]}, or {ok:
// false, errors: [{path, message}]} naming the entry.
val fhir_audiogram(const std::string& text) {
    val r = val::object();
    try {
        const Fhir_Audiogram a = fhir_audiogram_from_text(text);
        r.set("ok", true);
        for (const auto& [name, levels] : {std::pair{"right", &a.right}, {"left", &a.left}}) {
            val list = val::array();
            for (const Tarvik::element& e : *levels) {
                val pair = val::array();
                pair.call<void>("push", e.frequency);
                pair.call<void>("push", e.level);
                list.call<void>("push", pair);
            }
            r.set(name, list);
        }
    } catch (const InputError& e) {
        r.set("ok", false);
        r.set("errors", view_errors(e.where(), e.message()));
    }
    return r;
}

}  // namespace

EMSCRIPTEN_BINDINGS(kelvra_web) {
    emscripten::value_object<FitResult>("FitResult")
        .field("ok", &FitResult::ok)
        .field("errors", &FitResult::errors)
        .field("client", &FitResult::client)
        .field("reports", &FitResult::reports)
        .field("csv", &FitResult::csv)
        .field("svg", &FitResult::svg);
    emscripten::function("loadData", &load_data);
    emscripten::function("apiLevel", &api_level);
    emscripten::function("version", &version);
    emscripten::function("vocabulary", &vocabulary);
    emscripten::function("fit", &fit);
    emscripten::function("fitFileView", &fit_file_view);
    emscripten::function("defaultUnit", &default_unit_word);
    emscripten::function("fhirAudiogram", &fhir_audiogram);
}
