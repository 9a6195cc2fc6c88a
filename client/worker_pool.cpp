/*
 * Runs one task on several threads, counting under a mutex those that have not returned, so that
 * wait_for can watch the count and join can end the threads.
 */
#include "worker_pool.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace kelvra_client {

unsigned worker_count(unsigned asked) {
    return std::max(1u, asked != 0 ? asked : std::thread::hardware_concurrency());
}

Worker_Pool::Worker_Pool(unsigned count, std::function<void()> task) : task_(std::move(task)) {
    try {
        threads_.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            // Held until both counters are raised, so a task that returns at once cannot lower
            // running_ before it was counted.
            std::lock_guard<std::mutex> lock(mutex_);
            threads_.emplace_back([this] {
                task_();
                std::lock_guard<std::mutex> done(mutex_);
                if (--running_ == 0) finished_.notify_all();
            });
            ++running_;
            ++started_;
        }
    } catch (const std::system_error&) {
        // fewer threads than asked for: the pool runs with those started
    } catch (const std::bad_alloc&) {
    }
}

Worker_Pool::~Worker_Pool() { join(); }

bool Worker_Pool::wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With no thread started running_ is 0, and this returns true at once.
    return finished_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

void Worker_Pool::join() {
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}

}  // namespace kelvra_client
