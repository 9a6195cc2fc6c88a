// The words of kelvra-fit's client files, its client record, and fitting one
// client or many through every report (many on worker threads, GIL released).
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bindings.h"
#include "client.h"
#include "elements.h"
#include "fitting.h"
#include "input_error.h"
#include "store_lock.h"
#include "vocabulary.h"

namespace kelvra_python {
namespace {

using kelvra_client::Client;
using kelvra_client::Fit;
using kelvra_client::Quantity;

py::dict vocabularies() {
    using Getter = const kelvra_client::Vocabulary& (*)();
    const std::pair<const char*, Getter> all[] = {{"transducer", kelvra_client::transducers},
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
        for (const kelvra_client::Word& w : v.words) words[py::str(w.word)] = w.value;
        out[name] = py::make_tuple(v.what, words, v.choices());
    }
    return out;
}

py::object override_to_python(const std::optional<kelvra_client::Override>& o) {
    if (!o) return py::none();
    if (o->overall) return py::float_(*o->overall);
    return elements_to_array(o->levels);
}

std::optional<kelvra_client::Override> override_from_python(py::handle value, const char* what) {
    if (value.is_none()) return std::nullopt;
    kelvra_client::Override o;
    if (PyNumber_Check(value.ptr()) && !py::isinstance<py::array>(value))
        o.overall = number_from_python(value, what);
    else
        o.levels = elements_from_python(value, what);
    return o;
}

template <kelvra_client::Levels Client::*Field>
void levels_property(py::class_<Client>& c, const char* name) {
    c.def_property(
        name, [](const Client& self) { return elements_to_array(self.*Field); },
        [name](Client& self, py::handle value) {
            self.*Field = elements_from_python(value, name);
        });
}

py::tuple quantity_to_python(const Quantity& q) {
    py::array_t<unsigned short> f(static_cast<py::ssize_t>(q.levels.size()));
    py::array_t<double> l(static_cast<py::ssize_t>(q.levels.size()));
    auto wf = f.mutable_unchecked<1>();
    auto wl = l.mutable_unchecked<1>();
    for (std::size_t i = 0; i < q.levels.size(); ++i) {
        wf(static_cast<py::ssize_t>(i)) = q.levels[i].frequency;
        wl(static_cast<py::ssize_t>(i)) = q.levels[i].level;
    }
    return py::make_tuple(q.name, q.unit, f, l);
}

py::dict fit_to_python(const Fit& fit) {
    py::list assessment;
    for (const Quantity& q : fit.assessment) assessment.append(quantity_to_python(q));
    py::list signals;
    for (const kelvra_client::SignalFit& s : fit.signals) {
        py::list reports;
        for (const Quantity& q : s.quantities) reports.append(quantity_to_python(q));
        signals.append(py::make_tuple(s.label, reports));
    }
    py::dict out;
    out["id"] = fit.id;
    out["format"] = fit.format;
    out["assessment"] = assessment;
    out["signals"] = signals;
    return out;
}

Fit fit_one(const Client& client) {
    Fit fit;
    {
        py::gil_scoped_release release;
        std::shared_lock<std::shared_mutex> lock(store_mutex());
        fit = kelvra_client::fit_client(client);
    }
    return fit;
}

// Fits every client on `threads` workers (the calling thread among them).
// Each worker makes its own Kelvra objects; results keep the clients' order.
void fit_all(const std::vector<Client>& clients, unsigned threads, std::vector<Fit>& fits,
             std::vector<std::exception_ptr>& errors) {
    std::atomic<std::size_t> next{0};
    auto work = [&]() {
        for (std::size_t i = next++; i < clients.size(); i = next++) {
            try {
                fits[i] = kelvra_client::fit_client(clients[i]);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer workers: the rest of the clients still get fitted
        }
    }
    work();
    for (std::thread& t : pool) t.join();
}

// Rows of one quantity on the union frequency grid; NaN where a client has no level.
void fill(double* row, const Quantity& q, const std::map<unsigned short, std::size_t>& column) {
    for (const Tarvik::element& e : q.levels) row[column.at(e.frequency)] = e.level;
}

py::dict many_to_python(const std::vector<Fit>& fits) {
    const std::size_t n = fits.size();
    std::set<unsigned short> grid;
    for (const Fit& fit : fits) {
        for (const Quantity& q : fit.assessment)
            for (const auto& e : q.levels) grid.insert(e.frequency);
        for (const auto& s : fit.signals)
            for (const Quantity& q : s.quantities)
                for (const auto& e : q.levels) grid.insert(e.frequency);
    }
    std::map<unsigned short, std::size_t> column;
    py::array_t<unsigned short> frequencies(static_cast<py::ssize_t>(grid.size()));
    for (unsigned short f : grid) {
        frequencies.mutable_at(static_cast<py::ssize_t>(column.size())) = f;
        column.emplace(f, column.size());
    }
    const std::size_t g = grid.size();
    const std::size_t s_count = fits.front().signals.size();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    py::dict assessment;
    for (std::size_t qi = 0; qi < fits.front().assessment.size(); ++qi) {
        py::array_t<double> levels({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(g)});
        double* data = levels.mutable_data();
        std::fill(data, data + n * g, nan);
        py::list units;
        for (std::size_t i = 0; i < n; ++i) {
            const Quantity& q = fits[i].assessment.at(qi);
            fill(data + i * g, q, column);
            units.append(q.unit);
        }
        assessment[py::str(fits.front().assessment[qi].name)] = py::make_tuple(units, levels);
    }
    py::dict reports;
    const std::size_t q_count = s_count ? fits.front().signals.front().quantities.size() : 0;
    for (std::size_t qi = 0; qi < q_count; ++qi) {
        py::array_t<double> levels({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(s_count),
                                    static_cast<py::ssize_t>(g)});
        double* data = levels.mutable_data();
        std::fill(data, data + n * s_count * g, nan);
        py::list units;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t si = 0; si < s_count; ++si)
                fill(data + (i * s_count + si) * g, fits[i].signals.at(si).quantities.at(qi),
                     column);
            // Result reports keep one unit for every signal of a client.
            units.append(fits[i].signals.front().quantities.at(qi).unit);
        }
        reports[py::str(fits.front().signals.front().quantities[qi].name)] =
            py::make_tuple(units, levels);
    }
    py::list ids, labels, formats;
    for (std::size_t i = 0; i < n; ++i) {
        ids.append(fits[i].id);
        formats.append(fits[i].format);
    }
    for (const auto& s : fits.front().signals) labels.append(s.label);
    py::dict out;
    out["ids"] = ids;
    out["formats"] = formats;
    out["frequencies"] = frequencies;
    out["signals"] = labels;
    out["assessment"] = assessment;
    out["reports"] = reports;
    return out;
}

py::dict fit_many(const py::sequence& records, unsigned threads) {
    std::vector<Client> clients;
    clients.reserve(records.size());
    for (const auto item : records) clients.push_back(item.cast<Client>());
    if (clients.empty()) throw py::value_error("fit_many: no clients");
    const std::size_t signals = clients.front().signals.size();
    for (std::size_t i = 1; i < clients.size(); ++i) {
        if (clients[i].signals.size() != signals)
            throw py::value_error("fit_many: client " + std::to_string(i) +
                                  " has another number of signals than client 0");
    }
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, clients.size()));

    std::vector<Fit> fits(clients.size());
    std::vector<std::exception_ptr> errors(clients.size());
    {
        py::gil_scoped_release release;
        std::shared_lock<std::shared_mutex> lock(store_mutex());
        fit_all(clients, threads, fits, errors);
    }
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (!errors[i]) continue;
        try {
            std::rethrow_exception(errors[i]);
        } catch (const kelvra_client::InputError& e) {
            throw py::value_error("client " + std::to_string(i) + " (" + clients[i].id +
                                  "): " + e.what());
        }
    }
    return many_to_python(fits);
}

void bind_client_record(py::module_& m) {
    py::class_<Client> c(m, "ClientRecord",
                         "One client's fitting request as plain values (enumeration numbers); "
                         "built by kelvra.Client from words.");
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
    levels_property<&Client::thresholds>(c, "thresholds");
    levels_property<&Client::ucl>(c, "ucl");
    levels_property<&Client::bone_conduction>(c, "bone_conduction");
    levels_property<&Client::abr_correction>(c, "abr_correction");
    levels_property<&Client::vent_levels>(c, "vent_levels");
    c.def_property(
         "transforms",
         [](const Client& self) {
             py::list out;
             for (const auto& t : self.transforms)
                 out.append(py::make_tuple(t.type, t.procedure, elements_to_array(t.values)));
             return out;
         },
         [](Client& self, const std::vector<std::tuple<int, int, py::object>>& list) {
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
                self.compression_override = override_from_python(v, "compression_threshold");
            },
            "None, an overall level (float) or levels.")
        .def_property(
            "expansion_override",
            [](const Client& self) { return override_to_python(self.expansion_override); },
            [](Client& self, py::handle v) {
                self.expansion_override = override_from_python(v, "expansion_threshold");
            },
            "None, an overall level (float) or levels.");
}

}  // namespace

void bind_fitting_tool(py::module_& m) {
    m.def("vocabularies", &vocabularies,
          "The words of client options: {option: (what, {word: value}, choices text)}.");
    m.def(
        "levels_array",
        [](py::handle value, const std::string& what) {
            return elements_to_array(elements_from_python(value, what.c_str()));
        },
        py::arg("value"), py::arg("what"),
        "Levels in any accepted form as an (N, 2) float64 array.");
    bind_client_record(m);
    m.def(
        "fit", [](const Client& c) { return fit_to_python(fit_one(c)); }, py::arg("client"),
        "Every report of one client (the GIL is released while it runs).");
    m.def("fit_many", &fit_many, py::arg("clients"), py::arg("threads") = 0,
          "Every report of many clients on worker threads (0: one per core), GIL released.");
    m.def("store_loaded", &store_loaded, "Whether reference data has been loaded.");
}

}  // namespace kelvra_python
