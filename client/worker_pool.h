// The threads that fit many clients at once, for kelvra-fit's batch and
// Python's fit_many: each runs the task it is given until the task returns.
// Starting a thread can fail (the system's limit, or no memory for it): the
// pool then runs with the threads it has, and with none the caller does the
// work itself. Tasks share their work through the caller's own state.
#ifndef KELVRA_CLIENT_WORKER_POOL_H
#define KELVRA_CLIENT_WORKER_POOL_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvra_client {

// Workers asked for: `asked`, or one per hardware thread for 0; at least 1.
unsigned worker_count(unsigned asked);

class Worker_Pool {
  public:
    // Starts up to `count` threads, each running `task` once.
    Worker_Pool(unsigned count, std::function<void()> task);
    // Waits for every task to return.
    ~Worker_Pool();
    Worker_Pool(const Worker_Pool&) = delete;
    Worker_Pool& operator=(const Worker_Pool&) = delete;

    // The threads that started (0 to count).
    unsigned size() const { return started_; }
    // Waits up to `timeout` for every task to return; true when all have.
    bool wait_for(std::chrono::milliseconds timeout);
    // Waits for every task to return and ends the threads.
    void join();

  private:
    std::function<void()> task_;
    std::mutex mutex_;
    std::condition_variable finished_;
    unsigned started_ = 0;
    unsigned running_ = 0;  // tasks not yet returned
    std::vector<std::thread> threads_;
};

}  // namespace kelvra_client

#endif
