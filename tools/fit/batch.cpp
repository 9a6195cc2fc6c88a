#include "batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "batch_rows.h"
#include "fitting.h"
#include "input_error.h"
#include "output.h"

namespace kelvra_fit {

using namespace kelvra_client;

namespace {

// Worker threads that stay for the whole batch. Each round runs the task on
// every worker; wait() returns when all of them are done with it.
class Worker_Pool {
  public:
    // Starts as many of `workers` as the system allows (size() tells).
    explicit Worker_Pool(unsigned workers) {
        try {
            for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // fewer threads than asked for: the run goes on with those started
        } catch (const std::bad_alloc&) {
        }
    }
    unsigned size() const { return static_cast<unsigned>(threads_.size()); }
    ~Worker_Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Worker_Pool(const Worker_Pool&) = delete;
    Worker_Pool& operator=(const Worker_Pool&) = delete;

    void start(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = std::move(task);
            running_ = static_cast<unsigned>(threads_.size());
            ++round_;
        }
        wake_.notify_all();
    }

    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
    }

  private:
    void serve() {
        std::size_t seen = 0;
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || round_ != seen; });
                if (quit_) return;
                seen = round_;
                task = task_;
            }
            task();
            std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void()> task_;
    std::size_t round_ = 0;
    unsigned running_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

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
        const double rate = secs > 0 ? rows / secs : 0.0;
        const double left = frac > 0 ? secs * (1 - frac) / frac : 0.0;
        const int width = 30, filled = static_cast<int>(frac * width);
        std::fprintf(stderr, "\r[%.*s%*s] %3.0f%%  %zu clients  %.0f/s  %.0fs left ", filled,
                     "##############################", width - filled, "", frac * 100, rows, rate,
                     left);
        if (final) std::fputc('\n', stderr);
        std::fflush(stderr);
    }
};

}  // namespace

BatchSummary run_batch(std::istream& in, std::ostream& out, std::ostream& errors,
                       const BatchOptions& options) {
    BatchSummary summary;
    std::string line;
    std::size_t bytes = 0, row = 1;
    if (!std::getline(in, line)) throw InputError("", "empty input: expected a header line");
    bytes += line.size() + 1;
    const BatchHeader header = parse_batch_header(line);
    write_csv_header(out);

    unsigned threads = options.threads ? options.threads : std::thread::hardware_concurrency();
    threads = std::max(1u, threads);
    // Small chunks keep the wait for the first fits and the last writes short.
    constexpr std::size_t kChunk = 128;
    Progress progress{options.progress, options.input_bytes};
    const ReportSelection selection(options.all_quantities ? Reports::ALL : Reports::MAIN);

    struct Job {
        std::size_t row;
        std::string line;
        std::string output;  // CSV rows of a good fit
        std::string error;   // "row N: reason" of a bad one
        bool fatal = false;  // the machine failed, not the row: the run stops
    };
    // One chunk is fitted while the one before it is written, so writing
    // costs no fitting time; both stay in row order.
    std::vector<Job> jobs;   // being fitted
    std::vector<Job> ready;  // fitted, to be written
    auto write_ready = [&] {
        for (const Job& job : ready) {
            if (job.error.empty()) {
                out << job.output;
                ++summary.fitted;
                continue;
            }
            if (!options.skip_bad_rows || job.fatal) {
                summary.stopped = true;
                summary.fatal = job.fatal;
                summary.stop_message = job.error;
                break;
            }
            ++summary.skipped;
            errors << "skipped " << job.error << '\n';
        }
        ready.clear();
    };
    // With several workers this thread only reads and writes, so the writing
    // that every row waits for never queues behind a fit.
    Worker_Pool pool(threads > 1 ? threads : 0);
    if (threads > 1 && pool.size() < threads) {
        errors << "kelvra-fit: the system let only " << pool.size() << " of " << threads
               << " worker threads start; the batch goes on with " << std::max(1u, pool.size())
               << '\n';
        threads = std::max(1u, pool.size());
    }
    bool eof = false;
    while (!eof && !summary.stopped) {
        jobs.clear();
        while (jobs.size() < kChunk) {
            if (!std::getline(in, line)) {
                eof = true;
                break;
            }
            ++row;
            bytes += line.size() + 1;
            if (is_blank_row(line)) continue;
            jobs.push_back({row, std::move(line), {}, {}});
        }
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                Job& job = jobs[i];
                try {
                    const Client c = client_from_row(header, split_csv_line(job.line), job.row);
                    const Fit fit = fit_client(c, selection);
                    const std::string no_targets = no_targets_reason(fit);
                    if (!no_targets.empty())
                        throw InputError("row " + std::to_string(job.row), no_targets);
                    append_csv_rows(job.output, fit);
                } catch (const InputError& e) {
                    job.error = e.where().rfind("row ", 0) == 0
                                    ? e.what()
                                    : "row " + std::to_string(job.row) + ": " + e.what();
                } catch (const std::bad_alloc&) {
                    job.output.clear();
                    job.error = "row " + std::to_string(job.row) + ": out of memory";
                    job.fatal = true;
                } catch (const std::exception& e) {
                    job.output.clear();
                    job.error = "row " + std::to_string(job.row) + ": " + e.what();
                    job.fatal = true;
                }
            }
        };
        pool.start(work);
        write_ready();
        if (summary.stopped) {
            next = jobs.size();  // the run ends: the workers stop after their current row
        } else if (threads == 1) {
            work();
        }
        pool.wait();
        ready.swap(jobs);
        progress.show(bytes, summary.fitted + summary.skipped);
    }
    if (!summary.stopped) write_ready();
    progress.show(bytes, summary.fitted + summary.skipped, true);
    return summary;
}

}  // namespace kelvra_fit
