// The fitting page's way into the library: the data file loaded through the
// library's own loader, and a client given as kelvra-fit JSON text, read by the
// client layer's own reader and fitted by its own loop. Out come the reader's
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
// library accepts it, else what is wrong.
std::string load_data(const std::string& folder) {
    if (Tarvik::Kelvra::set_tarvik_path(folder.c_str())) return "";
    return folder +
           "/kelvra.dat: the data file holds no table this build can read "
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

// The CSV rows cost more than the fitting itself here (emscripten's printf
// works in software long double), so the page asks for them on download only.
FitResult fit(const std::string& text, const std::string& default_id, bool with_csv) {
    FitResult r;
    try {
        const Client client = client_from_json_text(text, default_id);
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

// The levels of every quantity of a fitting, copied into two typed arrays at
// once; each quantity gets views of its part of them.
class LevelArrays {
  public:
    explicit LevelArrays(const Fit& fit) {
        auto add = [this](const Quantity& q) {
            for (const Tarvik::element& e : q.levels) {
                frequencies_.push_back(e.frequency);
                levels_.push_back(e.level);
            }
        };
        for (const Quantity& q : fit.assessment) add(q);
        for (const SignalFit& s : fit.signals)
            for (const Quantity& q : s.quantities) add(q);
        frequencies_js_ = val::global("Uint16Array")
                              .new_(emscripten::typed_memory_view(frequencies_.size(),
                                                                  frequencies_.data()));
        levels_js_ = val::global("Float64Array")
                         .new_(emscripten::typed_memory_view(levels_.size(), levels_.data()));
    }

    // {name, unit, frequencies, levels} of the next quantity, in the order above.
    val next(const Quantity& q) {
        const std::size_t end = start_ + q.levels.size();
        val out = val::object();
        out.set("name", q.name);
        out.set("unit", q.unit);
        out.set("frequencies", frequencies_js_.call<val>("subarray", start_, end));
        out.set("levels", levels_js_.call<val>("subarray", start_, end));
        start_ = end;
        return out;
    }

  private:
    std::vector<unsigned short> frequencies_;
    std::vector<double> levels_;
    val frequencies_js_ = val::undefined();
    val levels_js_ = val::undefined();
    std::size_t start_ = 0;
};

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

val quantities_view(LevelArrays& arrays, const std::vector<Quantity>& list) {
    val out = val::array();
    for (const Quantity& q : list) out.call<void>("push", arrays.next(q));
    return out;
}

// What the page shows of one client, straight from the fitting:
// {ok: true, client: {words as client_words gives them}, format, assessment:
// [quantity], signals: [{label, quantities: [quantity], values: [{name, unit,
// value, frequency}]}], svg}, a quantity being {name, unit, frequencies
// (Uint16Array), levels (Float64Array)}; or {ok: false, errors: [{path, message}]}.
val fit_view(const std::string& text, const std::string& default_id) {
    val r = val::object();
    try {
        const Client client = client_from_json_text(text, default_id);
        const Fit fit = fit_client(client);
        const std::string no_targets = no_targets_reason(fit);
        if (!no_targets.empty()) throw InputError("", no_targets);
        LevelArrays arrays(fit);
        r.set("client", to_val(client_words(client, fit)));
        r.set("format", fit.format);
        r.set("assessment", quantities_view(arrays, fit.assessment));
        val signals = val::array();
        for (const SignalFit& s : fit.signals) {
            val signal = val::object();
            signal.set("label", s.label);
            signal.set("quantities", quantities_view(arrays, s.quantities));
            val values = val::array();
            for (const Value& v : s.values) {
                val value = val::object();
                value.set("name", v.name);
                value.set("unit", v.unit);
                value.set("value", v.value);
                value.set("frequency", v.frequency);
                values.call<void>("push", value);
            }
            signal.set("values", values);
            signals.call<void>("push", signal);
        }
        r.set("signals", signals);
        r.set("svg", client_splogram_svg(client, fit));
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
    emscripten::function("fitView", &fit_view);
    emscripten::function("defaultUnit", &default_unit_word);
}
