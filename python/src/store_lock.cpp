#include "store_lock.h"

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
    // The caller keeps the GIL, so no Python-thread call into the library
    // runs meanwhile; the lock waits for fittings that released it.
    std::unique_lock<std::shared_mutex> lock(store_mutex());
    const bool ok = Tarvik::Kelvra::set_tarvik_path(folder);
    if (ok) g_loaded = true;
    return ok;
}

bool store_loaded() { return g_loaded; }

}  // namespace kelvra_python
