// The data store is process-wide: fittings running with the GIL released
// read it under a shared lock, and loading a new one takes it exclusively.
#ifndef KELVRA_PYTHON_STORE_LOCK_H
#define KELVRA_PYTHON_STORE_LOCK_H

#include <shared_mutex>

namespace kelvra_python {

std::shared_mutex& store_mutex();

// Kelvra::set_tarvik_path under the exclusive lock; remembers a success.
bool load_store(const char* folder);

// Whether reference data has been loaded through this module.
bool store_loaded();

}  // namespace kelvra_python

#endif
