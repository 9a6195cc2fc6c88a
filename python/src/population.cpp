// Fitting a population: many clients on worker threads (GIL released), each
// worker writing the chosen reports straight into arrays allocated before the
// run, so memory stays at the size of those arrays. Clients come from a
// threshold matrix with shared options, from client records, or from the
// columns of a batch table (read by the batch's own row reader).
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <tarvik/levels.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch_rows.h"
#include "batch_sessions.h"
#include "bindings.h"
#include "client.h"
#include "fitting.h"
#include "input_error.h"
#include "store_lock.h"
#include "verification.h"
#include "worker_pool.h"

namespace kelvra_python {
namespace {

using kelvra_client::Client;
using kelvra_client::Fit;
using kelvra_client::InputError;
using kelvra_client::Quantity;

constexpr std::uint8_t kNoUnit = 255;
constexpr std::uint8_t kFitted = 0, kFailed = 1, kNotReached = 2;

// Where a client comes from. client() runs on worker threads without the GIL.
class Source {
  public:
    virtual ~Source() = default;
    virtual std::size_t size() const = 0;
    virtual const std::vector<kelvra_client::Signal>& signals() const = 0;
    // Fills `c` with client i; throws InputError for a bad row.
    virtual void client(std::size_t i, Client& c) const = 0;
    // Text of a failure of client i (with the InputError's own message).
    virtual std::string failure(std::size_t i, const Client& c, const InputError& e) const = 0;
    // Whether the result lists the clients' ids (known only after reading the rows).
    virtual bool reports_ids() const { return false; }
    // Each client's ear ("left", "right", "" for one ear), for a batch table
    // with an "ear" column; null otherwise.
    virtual const std::vector<std::string>* ears() const { return nullptr; }
    // Reports a fitting must read for check_fit(), besides the chosen ones.
    virtual std::vector<std::string> checked_reports() const { return {}; }
    // Throws InputError for a fit the source counts as failed.
    virtual void check_fit(std::size_t, const Fit&) const {}
};

// Shared options and one row of thresholds per client, named by row number.
class Matrix_Source final : public Source {
  public:
    Matrix_Source(Client base, std::vector<unsigned short> axis, py::array_t<double> thresholds,
                  std::size_t first_id)
        : base_(std::move(base)),
          axis_(std::move(axis)),
          thresholds_(std::move(thresholds)),
          first_id_(first_id) {
        if (thresholds_.ndim() != 2 ||
            static_cast<std::size_t>(thresholds_.shape(1)) != axis_.size())
            throw py::value_error("thresholds: expected an (n, frequencies) array");
        data_ = thresholds_.data();
        rows_ = static_cast<std::size_t>(thresholds_.shape(0));
        if (base_.signals.empty()) base_.signals = kelvra_client::default_signals();
    }
    std::size_t size() const override { return rows_; }
    const std::vector<kelvra_client::Signal>& signals() const override { return base_.signals; }
    void client(std::size_t i, Client& c) const override {
        c = base_;
        c.id = std::to_string(first_id_ + i);
        c.thresholds.clear();
        const double* row = data_ + i * axis_.size();
        // NaN: not measured at that frequency.
        for (std::size_t j = 0; j < axis_.size(); ++j)
            if (!std::isnan(row[j])) c.thresholds.push_back({axis_[j], row[j]});
    }
    std::string failure(std::size_t i, const Client& c, const InputError& e) const override {
        return "client " + std::to_string(first_id_ + i) + " (" + c.id + "): " + e.what();
    }

  private:
    Client base_;
    std::vector<unsigned short> axis_;
    py::array_t<double> thresholds_;
    const double* data_ = nullptr;
    std::size_t rows_ = 0;
    std::size_t first_id_;
};

// Client records made in Python, one per client.
class Record_Source final : public Source {
  public:
    Record_Source(std::vector<Client> clients, std::size_t first_id)
        : clients_(std::move(clients)), first_id_(first_id) {
        if (clients_.empty()) throw py::value_error("fit_many: no clients");
        const std::vector<kelvra_client::Signal> defaults = kelvra_client::default_signals();
        // The first client's labels stand for all. The others need only the same number of
        // signals, not the same ones, because the arrays have one signal axis. A client with none
        // counts as having the default ones.
        signals_ = clients_.front().signals.empty() ? defaults : clients_.front().signals;
        for (std::size_t i = 1; i < clients_.size(); ++i) {
            const auto& own = clients_[i].signals;
            const std::size_t count = own.empty() ? defaults.size() : own.size();
            if (count != signals_.size())
                throw py::value_error("fit_many: client " + std::to_string(first_id_ + i) +
                                      " has another number of signals than client " +
                                      std::to_string(first_id_));
        }
    }
    std::size_t size() const override { return clients_.size(); }
    const std::vector<kelvra_client::Signal>& signals() const override { return signals_; }
    void client(std::size_t i, Client& c) const override { c = clients_[i]; }
    std::string failure(std::size_t i, const Client& c, const InputError& e) const override {
        return "client " + std::to_string(first_id_ + i) + " (" + c.id + "): " + e.what();
    }

  private:
    std::vector<Client> clients_;
    std::vector<kelvra_client::Signal> signals_;
    std::size_t first_id_;
};

// The columns of a batch table (docs/batch-format.md): each column numbers
// (NaN for an empty cell) or texts. Row numbers are those of the same table
// written as a batch file: the header is row 1.
class Frame_Source final : public Source {
  public:
    Frame_Source(const std::vector<std::string>& names, const py::list& columns,
                 std::size_t first_row)
        : header_(kelvra_client::parse_batch_header(join(names))),
          first_row_(first_row),
          signals_(kelvra_client::default_signals()) {
        if (columns.size() != names.size())
            throw py::value_error("fit_frame: a column of values for every column name");
        for (const auto item : columns) {
            Column column;
            if (py::isinstance<py::array>(item)) {
                column.numbers = item.cast<py::array_t<double, py::array::c_style>>();
                column.size = static_cast<std::size_t>(column.numbers.size());
            } else {
                column.texts = item.cast<std::vector<std::string>>();
                column.is_text = true;
                column.size = column.texts.size();
            }
            if (!columns_.empty() && column.size != columns_.front().size)
                throw py::value_error("fit_frame: the columns differ in length");
            columns_.push_back(std::move(column));
        }
        rows_ = columns_.empty() ? 0 : columns_.front().size;
        has_ears_ = kelvra_client::has_ear_column(header_);
        if (!has_ears_) {
            // Each row a client of its own, as kelvra-fit batch has them.
            kelvra_client::Batch_Ids ids;
            std::vector<std::string> fields(columns_.size());
            for (std::size_t i = 0; i < rows_; ++i) {
                for (std::size_t j = 0; j < columns_.size(); ++j) columns_[j].cell(i, fields[j]);
                std::string again =
                    ids.add(kelvra_client::row_id(header_, fields, first_row_ + i), first_row_ + i);
                if (!again.empty()) again_.emplace(i, std::move(again));
            }
        }
        if (has_ears_) {
            // The rows of one id are one session, grouped as kelvra-fit batch groups them.
            kelvra_client::Session_Grouper grouper(header_);
            std::vector<std::string> fields(columns_.size());
            sessions_.reserve(rows_);
            kelvra_client::SessionRow row;
            for (std::size_t i = 0; i < rows_; ++i) {
                for (std::size_t j = 0; j < columns_.size(); ++j) columns_[j].cell(i, fields[j]);
                grouper.add(first_row_ + i, &fields);
                while (grouper.next(row)) sessions_.push_back(std::move(row));
            }
            grouper.finish();
            while (grouper.next(row)) sessions_.push_back(std::move(row));
            for (const auto& r : sessions_) ears_.push_back(r.ear);
        }
    }
    const std::vector<std::string>* ears() const override { return has_ears_ ? &ears_ : nullptr; }
    std::size_t size() const override { return rows_; }
    const std::vector<kelvra_client::Signal>& signals() const override { return signals_; }
    void client(std::size_t i, Client& c) const override {
        thread_local std::vector<std::string> fields;
        fields.resize(columns_.size());
        for (std::size_t j = 0; j < columns_.size(); ++j) columns_[j].cell(i, fields[j]);
        c = kelvra_client::client_from_row(header_, fields, first_row_ + i);
        const auto again = again_.find(i);
        if (again != again_.end())
            throw InputError("row " + std::to_string(first_row_ + i) + ", column id",
                             again->second);
        if (!has_ears_) return;
        const kelvra_client::SessionRow& s = sessions_[i];
        if (!s.error.empty()) {
            const std::size_t colon = s.error.find(": ");
            throw InputError(s.error.substr(0, colon), s.error.substr(colon + 2));
        }
        if (s.binaural) c.binaural = *s.binaural;
    }
    std::string failure(std::size_t i, const Client&, const InputError& e) const override {
        // As kelvra-fit batch words it: "row N, column c: ..." or "row N: ...".
        if (e.where().rfind("row ", 0) == 0) return e.what();
        return "row " + std::to_string(first_row_ + i) + ": " + e.what();
    }
    bool reports_ids() const override { return true; }
    // As the batch: a row the library prescribes nothing for is a bad row.
    std::vector<std::string> checked_reports() const override {
        return {"threshold", "ucl_spl", "targets"};
    }
    void check_fit(std::size_t i, const Fit& fit) const override {
        const std::string reason = kelvra_client::no_targets_reason(fit);
        if (!reason.empty()) throw InputError("row " + std::to_string(first_row_ + i), reason);
    }

  private:
    struct Column {
        py::array_t<double, py::array::c_style> numbers;
        std::vector<std::string> texts;
        bool is_text = false;
        std::size_t size = 0;
        // The cell as the text a batch file would hold: empty for NaN, the
        // shortest text that reads back as the number otherwise.
        void cell(std::size_t i, std::string& out) const {
            if (is_text) {
                out = texts[i];
                return;
            }
            const double v = numbers.data()[i];
            if (std::isnan(v)) {
                out.clear();
                return;
            }
            char buf[32];
            // to_chars writes no terminating zero, so the end pointer gives the length. The
            // longest such text for a double has 24 characters, which fits the buffer. 65.0
            // becomes 65 and 0.1 stays 0.1.
            out.assign(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        }
    };

    // Rebuilds the header line of a batch file so that the same parser can read it. Every name is
    // quoted and its own quotes doubled, so a comma within a name does not split it: a"b becomes
    // "a""b".
    static std::string join(const std::vector<std::string>& names) {
        std::string line;
        for (const std::string& n : names) {
            if (!line.empty()) line += ',';
            line += '"';
            for (char ch : n) line += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            line += '"';
        }
        return line;
    }

    kelvra_client::BatchHeader header_;
    std::vector<Column> columns_;
    std::size_t rows_ = 0;
    std::size_t first_row_;
    std::vector<kelvra_client::Signal> signals_;
    bool has_ears_ = false;
    std::vector<kelvra_client::SessionRow> sessions_;     // by row, with an "ear" column
    std::unordered_map<std::size_t, std::string> again_;  // row index -> its id given before
    std::vector<std::string> ears_;
};

// Columns of the shared frequency grid: every valid frequency, ascending.
struct Grid {
    // One entry for each 16-bit frequency, so a lookup by frequency needs no search or range
    // check; -1 marks a frequency without a column.
    std::vector<std::int16_t> column = std::vector<std::int16_t>(65536, -1);
    std::size_t size = 0;
    Grid() {
        for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i)
            column[Tarvik::ALL_VALID_FREQUENCIES[i]] = static_cast<std::int16_t>(size++);
    }
};

const Grid& grid() {
    // C++ builds a function-local static once even if several threads arrive together; afterwards
    // it is only read, so workers share it without a lock.
    static const Grid g;
    return g;
}

// A unit label's place in the unit table's labels.
std::uint8_t unit_code(const std::string& text) {
    const auto& labels = kelvra_client::unit_labels();
    for (std::size_t u = 0; u < labels.size(); ++u) {
        if (text == labels[u]) return static_cast<std::uint8_t>(u);
    }
    return kNoUnit;
}

// One chosen report: where its rows go.
template <class T>
struct Slot {
    // The pointers lead into NumPy arrays that run() keeps alive in its reports dict. Workers
    // write to the rows of different clients, so no lock is needed.
    std::string name;
    bool per_signal;
    T* levels;                             // (n, G) or (n, S, G); (n, S) for a value
    std::uint8_t* units;                   // (n,); null for a value
    // Also tells the two kinds of report apart: blank() and write_fit() treat a slot with this
    // pointer as a value report.
    std::uint16_t* frequencies = nullptr;  // a value's: (n, S), 0 for none
};

struct Outcome {
    std::mutex mutex;
    std::atomic<std::size_t> first_failure;  // lowest failed client when stopping
    std::vector<std::pair<std::size_t, std::string>> failures;
    // Each text a fitted client warned of, once: the clients it concerns, and
    // its place among the warnings of the first of them (a population of one
    // warning each keeps a position per client, not a text).
    struct Warned {
        std::vector<std::size_t> clients;
        std::size_t first = std::numeric_limits<std::size_t>::max(), place = 0;
    };
    std::map<std::string, Warned> warnings;
    std::atomic<bool> out_of_memory{false};
    std::atomic<bool> off_grid{false};
    std::atomic<bool> interrupted{false};  // Ctrl-C: the rest are not reached
    std::string internal;                  // an unexpected error's text
};

// (text, positions of its clients ascending) for each warning, in the order
// of the first client it concerns and of that client's warnings (as
// Client.fit raises them).
py::list warning_list(Outcome& outcome) {
    using Entry = std::pair<const std::string, Outcome::Warned>;
    std::vector<Entry*> order;
    for (Entry& entry : outcome.warnings) order.push_back(&entry);
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) {
        return std::pair(a->second.first, a->second.place) <
               std::pair(b->second.first, b->second.place);
    });
    py::list out;
    for (Entry* entry : order) {
        std::vector<std::size_t>& clients = entry->second.clients;
        std::sort(clients.begin(), clients.end());
        py::array_t<std::uint64_t> positions(static_cast<py::ssize_t>(clients.size()));
        std::copy(clients.begin(), clients.end(), positions.mutable_data());
        out.append(py::make_tuple(entry->first, positions));
    }
    return out;
}

// Client i's rows: no level and no unit.
template <class T>
void blank(std::size_t i, std::size_t signal_count, const std::vector<Slot<T>>& slots) {
    // New arrays made by pybind11 from a shape hold arbitrary values, so each client's rows have
    // to be written even when nothing was fitted.
    const std::size_t g = grid().size;
    for (const Slot<T>& slot : slots) {
        if (slot.frequencies != nullptr) {
            T* base = slot.levels + i * signal_count;
            std::fill(base, base + signal_count, std::numeric_limits<T>::quiet_NaN());
            std::fill(slot.frequencies + i * signal_count,
                      slot.frequencies + (i + 1) * signal_count, std::uint16_t{0});
            continue;
        }
        // With 3 signals and g columns, client 2 of a per-signal report starts at 2 * 3 * g;
        // otherwise at 2 * g. The unit is one per client in both cases.
        const std::size_t rows = slot.per_signal ? signal_count : 1;
        T* base = slot.levels + i * rows * g;
        std::fill(base, base + rows * g, std::numeric_limits<T>::quiet_NaN());
        slot.units[i] = kNoUnit;
    }
}

template <class T>
void write_fit(const Fit& fit, std::size_t i, std::size_t signal_count,
               const std::vector<Slot<T>>& slots, Outcome& outcome) {
    const Grid& g = grid();
    // Blanking first means the code below writes just what the fit contains: a report, signal or
    // frequency it lacks keeps NaN, and a value's frequency keeps 0.
    blank(i, signal_count, slots);
    for (const Slot<T>& slot : slots) {
        if (slot.frequencies != nullptr) {
            for (std::size_t s = 0; s < signal_count && s < fit.signals.size(); ++s) {
                const kelvra_client::Value* v =
                    kelvra_client::find_value(fit.signals[s].values, slot.name);
                if (v == nullptr) continue;
                slot.levels[i * signal_count + s] = static_cast<T>(v->value);
                slot.frequencies[i * signal_count + s] = v->frequency;
            }
            continue;
        }
        const std::size_t rows = slot.per_signal ? signal_count : 1;
        T* base = slot.levels + i * rows * g.size;
        for (std::size_t s = 0; s < rows; ++s) {
            const Quantity* q =
                slot.per_signal
                    ? (s < fit.signals.size()
                           ? kelvra_client::find_quantity(fit.signals[s].quantities, slot.name)
                           : nullptr)
                    : kelvra_client::find_quantity(fit.assessment, slot.name);
            if (q == nullptr) continue;
            // Result reports keep one unit for every signal of a client.
            if (s == 0) slot.units[i] = unit_code(q->unit);
            T* row = base + s * g.size;
            for (const Tarvik::element& e : q->levels) {
                const int column = g.column[e.frequency];
                // A worker cannot raise a Python exception, so the level is left out and a flag
                // set; run() turns it into a RuntimeError at the end.
                if (column < 0) {
                    outcome.off_grid = true;
                    continue;
                }
                row[column] = static_cast<T>(e.level);
            }
        }
    }
}

template <class T>
void fit_range(const Source& source, const kelvra_client::ReportSelection& selection,
               const std::vector<Slot<T>>& slots, std::uint8_t* formats, std::uint8_t* status,
               std::vector<std::string>* ids, bool stop_at_failure, unsigned threads,
               Outcome& outcome) {
    const std::size_t n = source.size();
    const std::size_t signal_count = source.signals().size();
    constexpr std::size_t kStep = 16;
    std::atomic<std::size_t> next{0};
    auto work = [&]() {
        Client c;
        for (;;) {
            const std::size_t begin = next.fetch_add(kStep);
            if (begin >= n) return;
            for (std::size_t i = begin; i < std::min(n, begin + kStep); ++i) {
                if ((stop_at_failure && i > outcome.first_failure) || outcome.out_of_memory ||
                    outcome.interrupted) {
                    blank(i, signal_count, slots);
                    status[i] = kNotReached;
                    continue;
                }
                try {
                    c.id.clear();
                    source.client(i, c);
                    const Fit fit = kelvra_client::fit_client(c, selection);
                    source.check_fit(i, fit);
                    if (fit.signals.size() != signal_count)
                        throw InputError("", "the client has another number of signals");
                    write_fit(fit, i, signal_count, slots, outcome);
                    formats[i] = static_cast<std::uint8_t>(c.format);
                    if (ids != nullptr) (*ids)[i] = c.id;
                    status[i] = kFitted;
                    if (!fit.warnings.empty()) {
                        std::lock_guard<std::mutex> lock(outcome.mutex);
                        for (std::size_t k = 0; k < fit.warnings.size(); ++k) {
                            Outcome::Warned& w = outcome.warnings[fit.warnings[k]];
                            w.clients.push_back(i);
                            if (i < w.first) {
                                w.first = i;
                                w.place = k;
                            }
                        }
                    }
                } catch (const InputError& e) {
                    blank(i, signal_count, slots);
                    status[i] = kFailed;
                    std::string text = source.failure(i, c, e);
                    std::lock_guard<std::mutex> lock(outcome.mutex);
                    if (stop_at_failure) {
                        if (i < outcome.first_failure) {
                            outcome.first_failure = i;
                            outcome.failures.assign(1, {i, std::move(text)});
                        }
                    } else {
                        outcome.failures.emplace_back(i, std::move(text));
                    }
                } catch (const std::bad_alloc&) {
                    // Nothing is kept per failure: the run ends and raises MemoryError.
                    status[i] = kNotReached;
                    outcome.out_of_memory = true;
                } catch (const std::exception& e) {
                    status[i] = kNotReached;
                    std::lock_guard<std::mutex> lock(outcome.mutex);
                    if (outcome.internal.empty()) outcome.internal = e.what();
                    outcome.out_of_memory = true;  // stops the other workers too
                }
            }
        }
    };
    // Every client on worker threads while this one watches for Ctrl-C (the
    // GIL taken for a moment each 50 ms), so an interrupt stops the run.
    // Fewer workers than asked for still fit every client.
    kelvra_client::Worker_Pool pool(threads, work);
    if (pool.size() == 0) {
        work();  // no thread to be had: fitted here, past interrupts
        return;
    }
    while (!pool.wait_for(std::chrono::milliseconds(50))) {
        if (outcome.interrupted) continue;
        py::gil_scoped_acquire gil;
        // The interrupt stays set on this thread: run() raises it.
        if (PyErr_CheckSignals() != 0) outcome.interrupted = true;
    }
    pool.join();
}

template <class T>
py::dict run(const Source& source, const std::vector<std::string>& names, bool stop_at_failure,
             unsigned threads) {
    const kelvra_client::ReportSelection chosen = [&] {
        try {
            return kelvra_client::ReportSelection(names);
        } catch (const InputError& e) {
            throw py::value_error(e.what());
        }
    }();
    // What each fitting reads: the chosen reports and those the source checks.
    std::vector<std::string> read = names;
    for (const std::string& name : source.checked_reports()) read.push_back(name);
    const kelvra_client::ReportSelection selection(read);
    const std::size_t n = source.size();
    const std::size_t signal_count = source.signals().size();
    const std::size_t g = grid().size;
    const auto sn = static_cast<py::ssize_t>(n);
    const auto ss = static_cast<py::ssize_t>(signal_count);
    const auto sg = static_cast<py::ssize_t>(g);

    // Every array before the run: a shortage raises MemoryError here.
    py::dict reports;
    std::vector<Slot<T>> slots;
    for (const kelvra_client::ReportInfo& info : kelvra_client::report_catalogue()) {
        if (!chosen.wants(info.name)) continue;
        if (info.value) {
            // One number per client and signal, with the frequency it was found at.
            py::array_t<T> values({sn, ss});
            py::array_t<std::uint16_t> at({sn, ss});
            slots.push_back({info.name, true, values.mutable_data(), nullptr, at.mutable_data()});
            reports[py::str(info.name)] = py::make_tuple(values, at);
            continue;
        }
        py::array_t<T> levels =
            info.per_signal ? py::array_t<T>({sn, ss, sg}) : py::array_t<T>({sn, sg});
        py::array_t<std::uint8_t> units(sn);
        slots.push_back({info.name, info.per_signal, levels.mutable_data(), units.mutable_data()});
        reports[py::str(info.name)] = py::make_tuple(levels, units);
    }
    py::array_t<std::uint8_t> formats(sn), status(sn);
    std::fill(formats.mutable_data(), formats.mutable_data() + n, std::uint8_t{0});
    std::vector<std::string> ids;
    if (source.reports_ids()) ids.resize(n);

    threads = static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(kelvra_client::worker_count(threads), n)));
    Outcome outcome;
    outcome.first_failure = n;
    {
        py::gil_scoped_release release;
        std::shared_lock<std::shared_mutex> lock(store_mutex());
        fit_range<T>(source, selection, slots, formats.mutable_data(), status.mutable_data(),
                     source.reports_ids() ? &ids : nullptr, stop_at_failure, threads, outcome);
    }
    if (outcome.interrupted) throw py::error_already_set();
    if (!outcome.internal.empty()) throw std::runtime_error("fit_many: " + outcome.internal);
    if (outcome.out_of_memory) throw std::bad_alloc();
    if (outcome.off_grid)
        throw std::runtime_error("fit_many: a report gave a level off the frequency grid");
    std::sort(outcome.failures.begin(), outcome.failures.end());
    py::list failures;
    for (const auto& [i, text] : outcome.failures) failures.append(py::make_tuple(i, text));
    py::list warnings = warning_list(outcome);

    py::array_t<unsigned short> frequencies(sg);
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i)
        frequencies.mutable_at(i) = Tarvik::ALL_VALID_FREQUENCIES[i];
    py::list labels;
    for (const auto& s : source.signals()) labels.append(s.label);
    py::dict out;
    out["frequencies"] = frequencies;
    out["signals"] = labels;
    out["reports"] = reports;
    out["formats"] = formats;
    out["status"] = status;
    out["failures"] = failures;
    out["warnings"] = warnings;
    out["ids"] = source.reports_ids() ? py::cast(ids) : py::none();
    out["ears"] = source.ears() != nullptr ? py::cast(*source.ears()) : py::none();
    return out;
}

py::dict run_source(const Source& source, const std::vector<std::string>& reports,
                    bool stop_at_failure, unsigned threads, bool single) {
    // fit_columns calls run() directly, so an empty table gives empty arrays there, while
    // fit_matrix raises ValueError for a matrix without rows.
    if (source.size() == 0) throw py::value_error("fit_many: no clients");
    return single ? run<float>(source, reports, stop_at_failure, threads)
                  : run<double>(source, reports, stop_at_failure, threads);
}

}  // namespace

void bind_population(py::module_& m) {
    m.def(
        "report_catalogue",
        [] {
            py::list out;
            for (const auto& r : kelvra_client::report_catalogue())
                out.append(py::make_tuple(r.name, r.per_signal, r.main));
            return out;
        },
        "Every report a fitting reads: (name, per signal, main), in the order they are read.");
    m.def(
        "value_reports",
        [] {
            py::list out;
            for (const auto& r : kelvra_client::report_catalogue())
                if (r.value) out.append(py::make_tuple(r.name, kelvra_client::unit_label(r.unit)));
            return out;
        },
        "The reports that are one number per signal (an SII, a deviation summary), not levels: "
        "(name, unit).");
    m.def(
        "unit_texts",
        [] {
            py::list out;
            for (const std::string& label : kelvra_client::unit_labels()) out.append(label);
            return out;
        },
        "The text of each unit code of a population's reports (255: no level).");
    m.def(
        "fit_matrix",
        [](const Client& base, const std::vector<unsigned short>& axis,
           py::array_t<double, py::array::c_style | py::array::forcecast> thresholds,
           const std::vector<std::string>& reports, unsigned threads, bool single,
           std::size_t first_id) {
            const Matrix_Source source(base, axis, thresholds, first_id);
            return run_source(source, reports, true, threads, single);
        },
        py::arg("base"), py::arg("axis"), py::arg("thresholds"), py::arg("reports"),
        py::arg("threads") = 0, py::arg("single") = false, py::arg("first_id") = 0,
        "The chosen reports of one client per row of thresholds, the other options shared.");
    m.def(
        "fit_records",
        [](const py::sequence& records, const std::vector<std::string>& reports, unsigned threads,
           bool single, std::size_t first_id) {
            std::vector<Client> clients;
            clients.reserve(records.size());
            for (const auto item : records) clients.push_back(item.cast<Client>());
            const Record_Source source(std::move(clients), first_id);
            return run_source(source, reports, true, threads, single);
        },
        py::arg("records"), py::arg("reports"), py::arg("threads") = 0, py::arg("single") = false,
        py::arg("first_id") = 0, "The chosen reports of every client record.");
    m.def(
        "fit_columns",
        [](const std::vector<std::string>& names, const py::list& columns,
           const std::vector<std::string>& reports, bool stop_at_failure, unsigned threads,
           bool single, std::size_t first_row) {
            try {
                const Frame_Source source(names, columns, first_row);
                return single ? run<float>(source, reports, stop_at_failure, threads)
                              : run<double>(source, reports, stop_at_failure, threads);
            } catch (const InputError& e) {
                throw py::value_error(e.what());
            }
        },
        py::arg("names"), py::arg("columns"), py::arg("reports"), py::arg("stop_at_failure"),
        py::arg("threads") = 0, py::arg("single") = false, py::arg("first_row") = 2,
        "The chosen reports of one client per row of batch-table columns (numbers or texts); "
        "row errors as kelvra-fit batch words them.");
}

}  // namespace kelvra_python
