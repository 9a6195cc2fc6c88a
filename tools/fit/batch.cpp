#include "batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#include "batch_rows.h"
#include "batch_sessions.h"
#include "fitting.h"
#include "input_error.h"
#include "output.h"
#include "session_output.h"
#include "text.h"
#include "worker_pool.h"

namespace kelvra_fit {

using namespace kelvra_client;

namespace {

struct Progress {
    bool on;
    std::size_t total_bytes;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last{};

    void show(std::size_t bytes, std::size_t rows, bool final = false) {
        if (!on) return;
        const auto now = std::chrono::steady_clock::now();
        if (!final && now - last < std::chrono::milliseconds(200)) return;
        last = now;
        const double secs = std::chrono::duration<double>(now - start).count();
        const double frac = total_bytes ? std::min(1.0, double(bytes) / double(total_bytes)) : 0.0;
        const double rate = secs > 0 ? static_cast<double>(rows) / secs : 0.0;
        const double left = frac > 0 ? secs * (1 - frac) / frac : 0.0;
        const int width = 30, filled = static_cast<int>(frac * width);
        std::fprintf(stderr, "\r[%.*s%*s] %3.0f%%  %zu clients  %.0f/s  %.0fs left ", filled,
                     "##############################", width - filled, "", frac * 100, rows, rate,
                     left);
        if (final) std::fputc('\n', stderr);
        std::fflush(stderr);
    }
};

// One row of the batch as read by the calling thread.
struct Row_Input {
    std::size_t row = 0;
    std::string line;
    // A batch with an "ear" column: the row's session (Session_Grouper).
    SessionRow session;
};

// What fitting a row made of it, written by the calling thread or a worker
// in row order.
struct Row_Result {
    std::string output;    // CSV rows of a good fit
    std::string error;     // "row N: reason" of a bad one
    std::string warnings;  // "row N: warning: ..." lines of a good one
    std::string id;        // the client's id, once its row is read
    bool fatal = false;    // the machine failed, not the row: the run stops

    void swap(Row_Result& other) noexcept {
        output.swap(other.output);
        error.swap(other.error);
        warnings.swap(other.warnings);
        id.swap(other.id);
        std::swap(fatal, other.fatal);
    }
};

struct Job {
    Row_Input in;
    Row_Result out;
};

// What every job needs to fit and format its row.
struct Job_Setup {
    const BatchHeader& header;
    const ReportSelection& selection;
    Layout layout;
};

void fit_job(const Job_Setup& setup, const Row_Input& in, Row_Result& out) {
    out.output.clear();
    out.error.clear();
    out.warnings.clear();
    out.id.clear();
    out.fatal = false;
    try {
        const std::vector<std::string> fields = split_csv_line(in.line);
        out.id = row_id(setup.header, fields, in.row);
        Client c = client_from_row(setup.header, fields, in.row);
        if (!in.session.error.empty()) {
            out.error = in.session.error;  // the row cannot be part of its session
            return;
        }
        if (in.session.binaural) c.binaural = *in.session.binaural;
        const Fit fit = fit_client(c, setup.selection);
        const std::string no_targets = no_targets_reason(fit);
        if (!no_targets.empty()) throw InputError("row " + std::to_string(in.row), no_targets);
        for (const std::string& w : fit.warnings)
            out.warnings += "row " + std::to_string(in.row) + ": warning: " + w + "\n";
        const bool wide = setup.layout == Layout::WIDE;
        if (has_ear_column(setup.header)) {
            append_ear_csv_rows(out.output, fit, in.session.ear, wide);
        } else if (wide) {
            append_wide_csv_rows(out.output, fit);
        } else {
            append_csv_rows(out.output, fit);
        }
    } catch (const InputError& e) {
        out.error = e.where().rfind("row ", 0) == 0
                        ? e.what()
                        : "row " + std::to_string(in.row) + ": " + e.what();
    } catch (const std::bad_alloc&) {
        out.output.clear();
        out.error = "row " + std::to_string(in.row) + ": out of memory";
        out.fatal = true;
    } catch (const std::exception& e) {
        out.output.clear();
        out.error = "row " + std::to_string(in.row) + ": " + e.what();
        out.fatal = true;
    }
}

// A window of rows in flight. The calling thread reads rows into the free
// slots; workers take the next unfitted row as soon as they are free, fit it
// and format its output, and the worker that finds the next row to write
// fitted writes it and every fitted row after it, in order, while the others
// go on fitting. No thread is the only writer, so a writer that is preempted
// or waits on the disk holds up nothing but the writing itself.
//
// The slots hold rows as read (a few hundred bytes each), so the calling
// thread can read far ahead; a row's output (some 20 KB) exists only from its
// fitting until it is written, for at most `in_flight` rows taken and not yet
// written, in buffers reused from row to row. A worker preempted in the
// middle of a row would hold up every row after it: once half of those rows
// are taken (or the input has ended) while the oldest unwritten one is still
// being fitted, the next worker free fits that row too, and the first of the
// two results to arrive is kept (fitting a row twice gives the same result,
// so the output does not depend on which).
class Row_Window {
  public:
    // Writes the row in slot `seq`; false when the run stops at it.
    using Writer = std::function<bool(std::size_t seq)>;

    // Before the first row: room for `size` rows read, of which up to
    // `in_flight` may be taken and not yet written (sized by the workers that
    // started, which wait until a row is published).
    void set_size(std::size_t size, std::size_t in_flight, Writer write) {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_.resize(size);
        done_.assign(size, false);
        doubled_.assign(size, false);
        in_flight_ = in_flight;
        write_ = std::move(write);
    }
    Job& slot(std::size_t seq) { return slots_[seq % slots_.size()]; }
    // Calling thread: waits for a free slot; how many rows from `seq` on may
    // be read into their slots, 0 when the run has stopped.
    std::size_t wait_room(std::size_t seq) {
        std::unique_lock<std::mutex> lock(mutex_);
        caller_.wait(lock, [&] { return stopped_ || seq - written_ < slots_.size(); });
        return stopped_ ? 0 : slots_.size() - (seq - written_);
    }
    // Calling thread: rows [first, end) are in their slots and may be fitted.
    void publish(std::size_t first, std::size_t end) {
        unsigned idle = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (std::size_t seq = first; seq < end; ++seq) {
                done_[seq % slots_.size()] = false;
                doubled_[seq % slots_.size()] = false;
            }
            filled_ = end;
            idle = idle_;
        }
        wake(idle, end - first);
    }
    // Calling thread, after the last row: waits until every published row is
    // written or the run stopped.
    void wait_written() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        work_.notify_all();  // idle workers may now take the last rows again
        std::unique_lock<std::mutex> lock(mutex_);
        caller_.wait(lock, [&] { return stopped_ || written_ == filled_; });
    }
    // Workers: the next row to fit, copied into `in` (its slot may be read
    // into again once another worker's fit of it is written), with an output
    // buffer in `out` reused from a row written; false when the run is over.
    // `*copied` is false when there was no memory for the copy.
    bool take(std::size_t* seq, Row_Input& in, Row_Result& out, bool* copied) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++idle_;
        work_.wait(lock, [&] { return quit_ || (!stopped_ && (can_take() || stalled())); });
        --idle_;
        if (quit_) return false;
        if (stalled()) {
            *seq = written_;
            doubled_[written_ % slots_.size()] = true;
        } else {
            *seq = taken_++;
            if (idle_ > 0 && stalled()) work_.notify_one();
        }
        if (out.output.capacity() < kBuffer && !spare_.empty()) {
            out.output.swap(spare_.back());
            spare_.pop_back();
        }
        const Row_Input& given = slot(*seq).in;
        in.row = given.row;
        try {
            in.line = given.line;
            in.session = given.session;
            *copied = true;
        } catch (const std::bad_alloc&) {
            *copied = false;
        }
        return true;
    }
    // Workers: `out` is row `seq` fitted. Kept (swapped into its slot) unless
    // another worker's fit of the row came first. Unless another worker is
    // writing, this one then writes the run of fitted rows from the next one
    // to write, and again while more have been fitted meanwhile; their output
    // buffers go back to the spares.
    void finish(std::size_t seq, Row_Result& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (seq < written_ || done_[seq % slots_.size()]) return;
        slot(seq).out.swap(out);
        done_[seq % slots_.size()] = true;
        if (writing_) return;
        writing_ = true;
        while (!stopped_ && written_ < filled_ && done_[written_ % slots_.size()]) {
            std::size_t end = written_ + 1;
            while (end < filled_ && done_[end % slots_.size()]) ++end;
            std::size_t next = written_;
            lock.unlock();
            bool go_on = true;
            while (go_on && next < end) go_on = write_(next++);
            lock.lock();
            for (std::size_t seq_written = written_; seq_written < next; ++seq_written) {
                std::string& output = slot(seq_written).out.output;
                if (output.capacity() < kBuffer || spare_.size() >= in_flight_) continue;
                spare_.emplace_back();
                spare_.back().swap(output);
            }
            const std::size_t freed = next - written_;
            written_ = next;
            stopped_ = !go_on;
            caller_.notify_one();
            wake(idle_, freed);
        }
        writing_ = false;
    }
    void quit() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        work_.notify_all();
    }

  private:
    // An output buffer worth keeping for the next row.
    static constexpr std::size_t kBuffer = 4096;

    // Wakes workers for `rows` new rows to take, when `idle` are waiting.
    void wake(unsigned idle, std::size_t rows) {
        if (idle == 1 || rows == 1) {
            work_.notify_one();
        } else if (idle > 1) {
            work_.notify_all();
        }
    }
    // A new row may be taken.
    bool can_take() const { return taken_ < filled_ && taken_ - written_ < in_flight_; }
    // The oldest unwritten row is being fitted, by one worker only, while
    // half of the rows in flight are taken or the input has ended.
    bool stalled() const {
        if (written_ == taken_) return false;  // also before the slots are made
        const std::size_t head = written_ % slots_.size();
        return !done_[head] && !doubled_[head] && (ended_ || 2 * (taken_ - written_) >= in_flight_);
    }

    std::mutex mutex_;
    std::condition_variable work_, caller_;
    std::vector<Job> slots_;
    std::vector<bool> done_;
    std::vector<bool> doubled_;       // a second worker is fitting the row
    std::vector<std::string> spare_;  // output buffers of rows written
    Writer write_;
    std::size_t in_flight_ = 1;
    std::size_t filled_ = 0, taken_ = 0, written_ = 0;
    unsigned idle_ = 0;     // workers waiting in take()
    bool writing_ = false;  // a worker is writing rows
    bool stopped_ = false;  // a row stopped the run: nothing more is fitted or written
    bool ended_ = false;    // the input has ended: every row is published
    bool quit_ = false;
};

// The workers of a window, started as far as the system allows (size()
// tells); they stop after the row they are fitting when the owner goes,
// whether the run ended or was left by an exception.
class Window_Workers {
  public:
    Window_Workers(Row_Window& window, unsigned workers, const Job_Setup& setup)
        : window_(window), pool_(workers, [this, &setup] {
              std::size_t seq = 0;
              Row_Input in;
              Row_Result out;
              bool copied = false;
              while (window_.take(&seq, in, out, &copied)) {
                  if (copied) {
                      fit_job(setup, in, out);
                  } else {
                      out.output.clear();
                      out.error = "row " + std::to_string(in.row) + ": out of memory";
                      out.fatal = true;
                  }
                  window_.finish(seq, out);
              }
          }) {}
    unsigned size() const { return pool_.size(); }
    ~Window_Workers() {
        window_.quit();
        pool_.join();
    }
    Window_Workers(const Window_Workers&) = delete;
    Window_Workers& operator=(const Window_Workers&) = delete;

  private:
    Row_Window& window_;
    Worker_Pool pool_;
};

}  // namespace

BatchSummary run_batch(std::istream& in, std::ostream& out, std::ostream& errors,
                       const BatchOptions& options) {
    BatchSummary summary;
    std::string line;
    std::size_t bytes = 0, row = 1;
    if (!read_batch_line(in, line)) throw InputError("", "empty input: expected a header line");
    bytes += line.size() + 1;
    const BatchHeader header = parse_batch_header(line);
    std::optional<Session_Grouper> sessions;
    if (has_ear_column(header)) sessions.emplace(header);
    if (sessions) {
        out << ear_csv_header(options.layout == Layout::WIDE);
    } else if (options.layout == Layout::WIDE) {
        write_wide_csv_header(out);
    } else {
        write_csv_header(out);
    }

    const unsigned threads = worker_count(options.threads);
    Progress progress{options.progress, options.input_bytes};
    const ReportSelection selection(options.all_quantities ? Reports::ALL : Reports::MAIN);
    const Job_Setup setup{header, selection, options.layout};

    // With an "ear" column the rows of a session are read before the first
    // of them is handed on (its binaural decision depends on them all).
    std::deque<std::pair<std::size_t, std::string>> held;
    bool ended = false;
    auto read_session_row = [&](Row_Input& job) {
        while (!sessions->next(job.session)) {
            if (ended) return false;
            if (!read_batch_line(in, line)) {
                ended = true;
                sessions->finish();
                continue;
            }
            ++row;
            bytes += line.size() + 1;
            if (is_blank_row(line)) continue;
            std::vector<std::string> fields;
            bool split = true;
            try {
                fields = split_csv_line(line);
            } catch (const InputError&) {
                split = false;  // the row reader reports it
            }
            sessions->add(row, split ? &fields : nullptr);
            held.emplace_back(row, std::move(line));
        }
        job.row = held.front().first;
        job.line.swap(held.front().second);
        held.pop_front();
        return true;
    };
    // Reads the next non-blank row into `job`; false at the end of the input.
    auto read_row = [&](Row_Input& job) {
        if (sessions) return read_session_row(job);
        while (read_batch_line(in, line)) {
            ++row;
            bytes += line.size() + 1;
            if (is_blank_row(line)) continue;
            job.row = row;
            job.line.swap(line);
            return true;
        }
        return false;
    };
    // Writes a fitted row; false when the run stops at it.
    // Ids name the clients of the output: two rows of one id would be one
    // client with two fittings. (With an "ear" column the sessions check it.)
    Batch_Ids ids;
    const bool by_ear = has_ear_column(header);
    auto write_job = [&](std::size_t row_number, const Row_Result& given) {
        const Row_Result* shown = &given;
        Row_Result twice;
        if (!given.id.empty() && !by_ear) {
            const std::string again = ids.add(given.id, row_number);
            if (!again.empty() && given.error.empty()) {
                twice.error = "row " + std::to_string(row_number) + ", column id: " + again;
                shown = &twice;
            }
        }
        const Row_Result& job = *shown;
        if (job.error.empty()) {
            out << job.output;
            errors << job.warnings;
            ++summary.fitted;
            return true;
        }
        if (!options.skip_bad_rows || job.fatal) {
            summary.stopped = true;
            summary.fatal = job.fatal;
            summary.stop_message = job.error;
            return false;
        }
        ++summary.skipped;
        errors << "skipped " << job.error << '\n';
        return true;
    };
    auto fit_here = [&] {
        Job job;
        while (read_row(job.in)) {
            fit_job(setup, job.in, job.out);
            const bool go_on = write_job(job.in.row, job.out);
            progress.show(bytes, summary.fitted + summary.skipped);
            if (!go_on) break;
        }
    };

    if (threads == 1) {
        fit_here();
        progress.show(bytes, summary.fitted + summary.skipped, true);
        return summary;
    }
    // With several workers this thread only reads; the workers fit, format
    // and write (in row order, see Row_Window).
    Row_Window window;
    Window_Workers workers(window, threads, setup);
    std::atomic<std::size_t> rows_done{0};
    window.set_size(
        std::max<std::size_t>(256, 64 * std::size_t{workers.size()}),
        std::max<std::size_t>(16, 4 * std::size_t{workers.size()}), [&](std::size_t seq) {
            Job& job = window.slot(seq);
            bool go_on = false;
            try {
                go_on = write_job(job.in.row, job.out);
            } catch (const std::exception&) {  // the error stream ran out of memory
                summary.stopped = summary.fatal = true;
                summary.stop_message = "row " + std::to_string(job.in.row) + ": out of memory";
            }
            rows_done.store(summary.fitted + summary.skipped, std::memory_order_relaxed);
            return go_on;
        });
    if (workers.size() < threads) {
        errors << "kelvra-fit: the system let only " << workers.size() << " of " << threads
               << " worker threads start; the batch goes on with " << std::max(1u, workers.size())
               << '\n';
    }
    if (workers.size() == 0) {
        fit_here();
    } else {
        std::size_t read = 0;
        for (bool eof = false; !eof;) {
            // Published in groups, so that workers start on the first rows
            // while later ones are read.
            constexpr std::size_t kGroup = 16;
            std::size_t first = read;
            std::size_t free = window.wait_room(read);
            if (free == 0) break;  // a row stopped the run
            for (; free > 0; --free) {
                if (!read_row(window.slot(read).in)) {
                    eof = true;
                    break;
                }
                if (++read - first == kGroup) {
                    window.publish(first, read);
                    first = read;
                }
            }
            if (read > first) window.publish(first, read);
            progress.show(bytes, rows_done.load(std::memory_order_relaxed));
        }
        window.wait_written();
    }
    progress.show(bytes, summary.fitted + summary.skipped, true);
    return summary;
}

}  // namespace kelvra_fit
