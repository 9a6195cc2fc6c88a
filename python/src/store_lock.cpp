#include "store_lock.h"

#include <pybind11/pybind11.h>
#include <tarvik/kelvra.h>

#include <atomic>
#include <mutex>

namespace kelvra_python {
namespace {

std::atomic<bool> g_loaded{false};

}  // namespace

std::shared_mutex& store_mutex() {
    static std::shared_mutex m;
    return m;
}

bool load_store(const char* folder) {
    // The lock waits for the fittings that released the GIL, without the GIL
    // (a fitting watching for Ctrl-C takes it now and then while it holds the
    // store); the load itself keeps the GIL, so no Python-thread call into the
    // library runs meanwhile.
    std::unique_lock<std::shared_mutex> lock(store_mutex(), std::defer_lock);
    {
        pybind11::gil_scoped_release release;
        lock.lock();
    }
    const bool ok = Tarvik::Kelvra::set_tarvik_path(folder);
    if (ok) g_loaded = true;
    return ok;
}

bool store_loaded() { return g_loaded; }

}  // namespace kelvra_python
