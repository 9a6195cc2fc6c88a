// The words of kelvra-fit's client files, its client record, and fitting one
// client through every report (GIL released).
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bindings.h"
#include "client.h"
#include "client_checks.h"
#include "data_folder.h"
#include "elements.h"
#include "fitting.h"
#include "input_error.h"
#include "session.h"
#include "store_lock.h"
#include "vocabulary.h"

namespace kelvra_python {
namespace {

using kelvra_client::Client;
using kelvra_client::Fit;
using kelvra_client::Quantity;

// Builds new dictionaries at each call, so a script that changes the result does not change what
// the next call returns. The words stay in the order of the vocabulary because a Python dict keeps
// insertion order.
py::dict vocabularies() {
    using Getter = const kelvra_client::Vocabulary& (*)();
    // The strings are the keys Python looks up, paired with getters that are called in the loop
    // below. A new vocabulary needs one more row here.
    const std::pair<const char*, Getter> all[] = {
        {"transducer", kelvra_client::transducers},
        {"unit", kelvra_client::units},
        {"transform_type", kelvra_client::transform_types},
        {"procedure", kelvra_client::procedures},
        {"style", kelvra_client::styles},
        {"circuit", kelvra_client::circuits},
        {"vent", kelvra_client::vents},
        {"program", kelvra_client::programs},
        {"client_type", kelvra_client::client_types},
        {"format", kelvra_client::formats},
        {"effort", kelvra_client::efforts},
        {"signal_type", kelvra_client::signal_types}};
    py::dict out;
    for (const auto& [name, get] : all) {
        const kelvra_client::Vocabulary& v = get();
        py::dict words;
        // Several words may share one value, but a word is a key: if it occurred twice, the later
        // value would replace the earlier one.
        for (const kelvra_client::Word& w : v.words) words[py::str(w.word)] = w.value;
        out[name] = py::make_tuple(v.what, words, v.choices());
    }
    return out;
}

// An overall level wins over the list of levels. An override that holds neither comes back as an
// array of shape (0, 2), which differs from the None of no override.
py::object override_to_python(const std::optional<kelvra_client::Override>& o) {
    if (!o) return py::none();
    if (o->overall) return py::float_(*o->overall);
    return elements_to_array(o->levels);
}

std::optional<kelvra_client::Override> override_from_python(py::handle value, const char* what) {
    if (value.is_none()) return std::nullopt;
    kelvra_client::Override o;
    // NumPy arrays also pass PyNumber_Check, so they are excluded here and read as levels. A bool
    // does enter this branch and is then refused by number_from_python; a string goes to the other
    // branch and is refused there.
    if (PyNumber_Check(value.ptr()) && !py::isinstance<py::array>(value))
        o.overall = number_from_python(value, what);
    else
        o.levels = elements_from_python(value, what);
    return o;
}

// Field is a template argument, so the two functions know their member at compile time and capture
// at most the name. That name is kept as a bare pointer for the life of the class, so it must be a
// string literal or something else that lasts as long.
template <kelvra_client::Levels Client::*Field>
void levels_property(py::class_<Client>& c, const char* name) {
    // The getter returns a new array: client.thresholds[0, 1] = 50 changes that copy and not the
    // record, so a script must assign the whole array back.
    c.def_property(
        name, [](const Client& self) { return elements_to_array(self.*Field); },
        [name](Client& self, py::handle value) {
            // The value is read in full before the assignment, so a bad one raises and leaves the
            // former levels in place.
            self.*Field = elements_from_python(value, name);
        });
}

py::tuple quantity_to_python(const Quantity& q) {
    // Two parallel arrays, where index i in both is the same element. Frequencies are int64 so
    // that Python arithmetic on them does not wrap at 65535.
    py::array_t<std::int64_t> f(static_cast<py::ssize_t>(q.levels.size()));
    py::array_t<double> l(static_cast<py::ssize_t>(q.levels.size()));
    auto wf = f.mutable_unchecked<1>();
    auto wl = l.mutable_unchecked<1>();
    for (std::size_t i = 0; i < q.levels.size(); ++i) {
        wf(static_cast<py::ssize_t>(i)) = q.levels[i].frequency;
        wl(static_cast<py::ssize_t>(i)) = q.levels[i].level;
    }
    return py::make_tuple(q.name, q.unit, f, l);
}

// Works on a finished Fit and creates Python objects throughout, so it must run with the GIL held,
// after the block that released it. The tuples carry no field names: their order is what the
// Python side unpacks, and changing it here means changing it there.
py::dict fit_to_python(const Fit& fit) {
    py::list assessment;
    for (const Quantity& q : fit.assessment) assessment.append(quantity_to_python(q));
    py::list signals;
    for (const kelvra_client::SignalFit& s : fit.signals) {
        py::list reports;
        for (const Quantity& q : s.quantities) reports.append(quantity_to_python(q));
        py::list values;
        for (const kelvra_client::Value& v : s.values)
            values.append(py::make_tuple(v.name, v.unit, v.value, v.frequency));
        signals.append(py::make_tuple(s.label, reports, values));
    }
    py::dict out;
    out["id"] = fit.id;
    out["format"] = fit.format;
    out["assessment"] = assessment;
    out["signals"] = signals;
    out["warnings"] = fit.warnings;
    return out;
}

// One client's fitting, or ValueError with the reason when it cannot have
// targets (as kelvra-fit refuses it): never an empty result that looks fitted.
Fit fit_one(const Client& client) {
    // Runs before the GIL is released and the lock taken, so a bad record is refused without
    // waiting for the store.
    kelvra_client::check_client(client, kelvra_client::keyword_field_names());
    Fit fit;
    {
        // The GIL is given up before the store lock is requested. A thread that waited for the
        // lock with the GIL held could deadlock with a lock holder that needs the GIL. On leaving
        // the block the lock goes first and the GIL is taken back after it, so the order of these
        // two lines matters. No Python object may be touched inside.
        py::gil_scoped_release release;
        // A shared lock lets several fittings run at once, while a holder of the exclusive lock
        // keeps them out.
        std::shared_lock<std::shared_mutex> lock(store_mutex());
        fit = kelvra_client::fit_client(client);
    }
    const std::string no_targets = kelvra_client::no_targets_reason(fit);
    if (!no_targets.empty()) throw kelvra_client::InputError(client.id, no_targets);
    return fit;
}

// A session of the ears given: each ear's fitting, or ValueError naming the
// ear (a client of no targets, ears that differ in a shared field).
py::dict fit_ears(std::optional<Client> right, std::optional<Client> left,
                  std::optional<bool> binaural, const std::string& id) {
    // right and left are parameters by value, so moving them into the session leaves the Python
    // records as they were.
    const kelvra_client::Session session =
        kelvra_client::make_session(id, std::move(right), std::move(left), binaural);
    // Checks the ears before any fitting starts. The ear's word is put before the field name, so
    // for the word "right" the message speaks of "right ear, thresholds".
    for (kelvra_client::Ear e : session.ears()) {
        const std::string ear = std::string(kelvra_client::ear_word(e)) + " ear, ";
        kelvra_client::check_can_yield_targets(*session.ear(e), ear + "age_months",
                                               ear + "thresholds", ear + "ucl");
    }
    kelvra_client::SessionFit fit;
    {
        // Same order as in fit_one: GIL released first, then the shared lock, and the result kept
        // in a variable outside the block.
        py::gil_scoped_release release;
        std::shared_lock<std::shared_mutex> lock(store_mutex());
        fit = kelvra_client::fit_session(session);
    }
    const std::string no_targets = kelvra_client::no_targets_reason(fit);
    if (!no_targets.empty()) throw kelvra_client::InputError(id, no_targets);
    py::list ears;
    for (const kelvra_client::EarFit& f : fit.ears)
        ears.append(py::make_tuple(kelvra_client::ear_word(f.ear), fit_to_python(f.fit)));
    py::dict out;
    out["id"] = fit.id;
    out["binaural"] = fit.binaural;
    out["ears"] = ears;
    return out;
}

void bind_client_record(py::module_& m) {
    py::class_<Client> c(m, "ClientRecord",
                         "One client's fitting request as plain values (enumeration numbers); "
                         "built by kelvra.Client from words.");
    // The plain fields get only pybind11's type conversion when assigned, so a number of the right
    // type but no meaning is accepted here; fit runs check_client before it uses the record.
    // Copies are made by the C++ copy constructor.
    c.def(py::init<>())
        .def(py::init<const Client&>(), py::arg("other"))
        .def("__copy__", [](const Client& self) { return Client(self); })
        .def_readwrite("id", &Client::id)
        .def_readwrite("age_months", &Client::age_months)
        .def_readwrite("transducer", &Client::transducer)
        .def_readwrite("unit", &Client::unit)
        .def_readwrite("style", &Client::style)
        .def_readwrite("circuit", &Client::circuit)
        .def_readwrite("channel_count", &Client::channel_count)
        .def_readwrite("cutoffs", &Client::cutoffs)
        .def_readwrite("vent", &Client::vent)
        .def_readwrite("program", &Client::program)
        .def_readwrite("client_type", &Client::client_type)
        .def_readwrite("binaural", &Client::binaural)
        .def_readwrite("format", &Client::format);
    // The name serves both as the Python attribute and as the start of the error messages.
    levels_property<&Client::thresholds>(c, "thresholds");
    levels_property<&Client::ucl>(c, "ucl");
    levels_property<&Client::bone_conduction>(c, "bone_conduction");
    levels_property<&Client::abr_correction>(c, "abr_correction");
    levels_property<&Client::vent_levels>(c, "vent_levels");
    // Getter and setter use the same tuple layout, so a list that was read can be changed and
    // assigned back. Appending to the list that was read does not change the record.
    c.def_property(
         "transforms",
         [](const Client& self) {
             py::list out;
             for (const auto& t : self.transforms)
                 out.append(py::make_tuple(t.type, t.procedure, elements_to_array(t.values)));
             return out;
         },
         [](Client& self, const std::vector<std::tuple<int, int, py::object>>& list) {
             // Filled completely before it replaces the member; an error in a later tuple leaves
             // the old transforms untouched.
             std::vector<kelvra_client::Transform> out;
             for (const auto& [type, procedure, values] : list)
                 out.push_back({type, procedure, elements_from_python(values, "transforms")});
             self.transforms = std::move(out);
         },
         "(type, procedure, levels) tuples.")
        .def_property(
            "signals",
            [](const Client& self) {
                py::list out;
                for (const auto& s : self.signals)
                    out.append(
                        py::make_tuple(static_cast<int>(s.kind), s.effort, s.level, s.label));
                return out;
            },
            [](Client& self, const std::vector<std::tuple<int, int, double, std::string>>& list) {
                std::vector<kelvra_client::Signal> out;
                for (const auto& [kind, effort, level, label] : list) {
                    // Tested while kind is still an int, before the cast to the enumeration: 4
                    // raises ValueError instead of becoming a Kind with no meaning.
                    if (kind < kelvra_client::Signal::SPEECH_EFFORT ||
                        kind > kelvra_client::Signal::COMPOSITE)
                        throw py::value_error("signals: kind must be 0 to 3, got " +
                                              std::to_string(kind));
                    out.push_back(
                        {static_cast<kelvra_client::Signal::Kind>(kind), effort, level, label});
                }
                self.signals = std::move(out);
            },
            "(kind, effort, level, label) tuples; kind 0 speech at an effort, 1 speech at a level, "
            "2 pure tones, 3 composite noise. Empty: soft, average and loud speech.")
        .def_property(
            "compression_override",
            [](const Client& self) { return override_to_python(self.compression_override); },
            [](Client& self, py::handle v) {
                // Errors name "compression_threshold", not the property. Assigning None removes
                // the override, while 0 sets an overall level of 0 dB.
                self.compression_override = override_from_python(v, "compression_threshold");
            },
            "None, an overall level (float) or levels.")
        .def_property(
            "expansion_override",
            [](const Client& self) { return override_to_python(self.expansion_override); },
            [](Client& self, py::handle v) {
                self.expansion_override = override_from_python(v, "expansion_threshold");
            },
            "None, an overall level (float) or levels.")
        .def_property(
            "measured",
            [](const Client& self) {
                py::list out;
                for (const auto& m : self.measured)
                    out.append(py::make_tuple(m.signal, elements_to_array(m.levels)));
                return out;
            },
            [](Client& self, const std::vector<std::pair<std::string, py::object>>& list) {
                // As with transforms and signals, the old list stays if any entry fails.
                std::vector<kelvra_client::Measured> out;
                for (const auto& [signal, levels] : list)
                    out.push_back({signal, elements_from_python(levels, "measured")});
                self.measured = std::move(out);
            },
            "(signal label, levels) pairs: measured responses in the client's format.");
}

}  // namespace

void bind_fitting_tool(py::module_& m) {
    m.def("vocabularies", &vocabularies,
          "The words of client options: {option: (what, {word: value}, choices text)}.");
    m.def(
        "levels_array",
        [](py::handle value, const std::string& what, bool nan_not_measured) {
            // {1000: 40} gives [[1000.0, 40.0]]. The pointer from what.c_str() is needed only
            // during the call, and the string outlives it.
            return elements_to_array(elements_from_python(value, what.c_str(), nan_not_measured));
        },
        py::arg("value"), py::arg("what"), py::arg("nan_not_measured") = false,
        "Levels in any accepted form as an (N, 2) float64 array; with nan_not_measured a NaN "
        "level is left out (not measured) instead of refused.");
    // Registered before the functions that take a ClientRecord, so that their generated signatures
    // show the Python name instead of the C++ type.
    bind_client_record(m);
    // fit_one returns a C++ result with the GIL held again, and only then are the Python objects
    // built.
    m.def(
        "fit", [](const Client& c) { return fit_to_python(fit_one(c)); }, py::arg("client"),
        "Every report of one client (the GIL is released while it runs).");
    // right, left and binaural have no defaults, so a caller must pass None explicitly for an
    // absent ear or an unstated decision.
    m.def("fit_session", &fit_ears, py::arg("right"), py::arg("left"), py::arg("binaural"),
          py::arg("id"),
          "Both ears of a session (either may be None; binaural None: both ears aided): "
          "{id, binaural, ears: [(ear, fit), ...]}, right ear first.");
    m.def("shared_field_difference", &kelvra_client::shared_field_difference, py::arg("right"),
          py::arg("left"),
          "\"\" when two ears agree on the fields a session shares, else the first that differs "
          "with both values.");
    m.def("default_binaural", &kelvra_client::default_binaural, py::arg("right_aided"),
          py::arg("left_aided"), "A session's binaural decision when it states none.");
    m.def("store_loaded", &store_loaded, "Whether reference data has been loaded.");
    m.def("check_data", &kelvra_client::data_folder_problem, py::arg("folder"),
          "\"\" when the folder's kelvra.dat can be loaded and holds every table the library "
          "reads; otherwise why not, naming the file and the first table it lacks.");
}

}  // namespace kelvra_python
