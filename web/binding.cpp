// The fitting page's way into the library: the data file loaded through the
// library's own loader, and a client given as kelvra-fit JSON text, read by the
// client layer's own reader and fitted by its own loop. Out come the reader's
// errors with their JSON pointers, or kelvra-fit's outputs: the JSON of every
// report, the tidy CSV rows and the SPLogram.
#include <emscripten/bind.h>
#include <tarvik/tarvik.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "kelvra_client.h"

namespace {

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
}
