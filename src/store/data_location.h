// The process-wide reference store: locating "kelvra.dat" in a folder, loading
// it whole and keeping the parsed records as the one current store.
#ifndef KELVRA_STORE_DATA_LOCATION_H
#define KELVRA_STORE_DATA_LOCATION_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "levels/level_list.h"
#include "store/record_table.h"
#include "store/table_names.h"

namespace kelvra {

// The lists a store keeps that are worked out from its tables alone.
enum class Derived_List : unsigned { NORMAL_THRESHOLD_SOUND_FIELD, NORMAL_UCL_SOUND_FIELD };
constexpr std::size_t DERIVED_LIST_COUNT = 2;

// A loaded data file: owns its record table. A store replaced by a later
// load is retired (chained from the store that replaced it) and released by
// a later load once no lookup can still be reading it and no record holds
// it, or on unload when no record holds it.
struct Reference_Store {
    Record_Table* table;
    Reference_Store* retired;  // the store this one replaced, or null
    // Records keeping tables of this store (store_hold).
    mutable std::atomic<std::uint32_t> holds;
    // Each library table decoded once at the load, so that a lookup by table
    // reads it in place and needs no memory: the list in `decoded`, or null
    // when the file has none.
    const Level_List* library_table[TABLE_COUNT];
    Level_List decoded[TABLE_COUNT];
    // The overall level of each decoded table (Level_Table::overall), worked
    // out at its first use: its bits once `overall_known` is set. Threads that
    // work one out at once all write the same bits.
    mutable std::atomic<std::uint64_t> overall_bits[TABLE_COUNT];
    mutable std::atomic<bool> overall_known[TABLE_COUNT];
    // The lists worked out from the tables alone (Derived_Slot), kept at
    // their first use: `derived[i]` once its state is kept.
    mutable Level_List derived[DERIVED_LIST_COUNT];
    mutable std::atomic<int> derived_state[DERIVED_LIST_COUNT];
};

// Size of the path buffer; a joined path has at most STORE_PATH_SIZE - 1 characters.
constexpr std::size_t STORE_PATH_SIZE = 1024;
// The data file's name inside the folder.
constexpr const char* STORE_FILE_NAME = "kelvra.dat";

// Joins folder, the platform's separator (only when the folder does not
// already end with it) and the file name into `path` (STORE_PATH_SIZE bytes),
// cutting whatever does not fit. A null folder counts as empty.
void store_join_path(const char* folder, char* path);

// A whole file's bytes, read by store_read_file.
void store_free_bytes(std::uint8_t* bytes);
using Buffer_Ptr = Owned<std::uint8_t, store_free_bytes>;
enum class File_Read { READ, UNREADABLE, NO_MEMORY };

// Reads the whole file at `path` into *bytes (*size bytes): UNREADABLE when
// it cannot be opened, is empty or cannot be read completely, NO_MEMORY when
// no buffer of its size is available (*bytes empty then).
File_Read store_read_file(const char* path, Buffer_Ptr* bytes, std::size_t* size);

// Loads "kelvra.dat" from the folder: 0 when a store is current after the
// call, 1 when none is. A null folder loads nothing.
int load_reference_data(const char* folder);

// Loads the file at `path`; a file that yields at least one record becomes the
// current store (the one it replaces is retired), unless it holds a digest
// record that does not match its other records (store/data_digest.h). Returns the current store,
// which may be an earlier one or null. A null path loads nothing. Loads may
// run while other threads look tables up: each lookup reads one store whole.
Reference_Store* store_open_file(const char* path);

// The current store, or null when none has been loaded.
Reference_Store* current_store();

// A lookup's hold on the current store: while it lives, loads on other
// threads may retire that store but do not release it. Lookups are short;
// hold one only while reading the store. Holds nest: each counts itself in
// on its own, and one taken later on the same thread may see a newer store
// (each reads its own store whole).
class Store_Read {
  public:
    Store_Read() noexcept;
    ~Store_Read();
    Store_Read(const Store_Read&) = delete;
    Store_Read& operator=(const Store_Read&) = delete;
    const Reference_Store* store() const noexcept { return store_; }

  private:
    unsigned slot_;
    const Reference_Store* store_;
};

// A record's hold on the store of a read, for keeping tables of it beyond
// the read: while a hold lives, the store is not released, though a load
// may retire it or the library unload it; the first load or unload after the
// last hold ends releases it then. Null (and no hold) when the read has no
// store. store_hold_again adds a hold on a held store; store_let_go ends one
// (null is ignored).
const Reference_Store* store_hold(const Store_Read& read) noexcept;
void store_hold_again(const Reference_Store* store) noexcept;
void store_let_go(const Reference_Store* store) noexcept;

// Stores replaced by a load or left by an unload and not yet released (for
// tests).
std::size_t store_retired_count();

// A number that changes whenever the current store is replaced or released,
// so that lists derived from the tables can tell whether they are still
// what a lookup would give now. Never 0.
std::uint64_t store_generation();

// Releases a store, its decoded tables and its record table (not the stores
// it retired); null is ignored.
void store_close(Reference_Store* store);

// Releases the current store and every store it retired, except those that
// records still hold (released by a later load or unload once they are let
// go), and leaves none current (the unload hook; no lookup may run then).
void store_release_current();

}  // namespace kelvra

#endif
