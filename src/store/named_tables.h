// Reading reference data: a library table read in place through a view, or
// a table of the file copied into a new level list.
#ifndef KELVRA_STORE_NAMED_TABLES_H
#define KELVRA_STORE_NAMED_TABLES_H

#include "levels/level_list.h"
#include "store/data_location.h"
#include "store/table_names.h"

namespace kelvra {

// A library table borrowed from the current store, which decoded it once at
// its load: the view holds a store read, so a load on another thread
// meanwhile retires the store but does not release the list. Views nest;
// each is one lookup. Keep a view in a function body only (a record that
// keeps a table keeps a copy: load_level_table). The list is read-only and
// keeps the list invariant (ascending unique frequencies, free slots zero).
// Empty when no store is current or the file has no such table; a view
// takes no memory, so a shortage never empties it.
class Level_Table {
  public:
    Level_Table() noexcept : list_(nullptr) {}  // no table
    explicit Level_Table(Table which) noexcept;
    Level_Table(const Level_Table&) = delete;
    Level_Table& operator=(const Level_Table&) = delete;

    const Level_List* get() const noexcept { return list_; }
    explicit operator bool() const noexcept { return list_ != nullptr; }
    // The table's overall level as level_list_overall gives it, worked out
    // once per store; ENGINE_NO_LEVEL when it has none or there is no table.
    double overall() const noexcept;

  private:
    Store_Read read_;
    const Level_List* list_;
    std::size_t index_ = 0;  // the table's place in the store
};

// A list a record keeps: a library table borrowed from the store it was read
// from, whose hold keeps that store from being released (store_hold), or a
// list of the record's own. Read-only either way, and none when empty.
class Kept_List {
  public:
    Kept_List() noexcept = default;
    ~Kept_List() { reset(); }
    Kept_List(const Kept_List&) = delete;
    Kept_List& operator=(const Kept_List&) = delete;

    const Level_List* get() const noexcept { return list_; }
    explicit operator bool() const noexcept { return list_ != nullptr; }

    // Keeps the library table `which` of the current store; none when no
    // store is current or its file has no such table. Takes no memory.
    void keep_table(Table which) noexcept;
    // Keeps `list` as its own (none for none).
    void own(Level_List_Ptr list) noexcept;
    void reset() noexcept;
    // Keeps what `from` keeps: the same table, held once more, or a copy of
    // its own list; false (and none) when that copy runs out of memory.
    bool copy_from(const Kept_List& from) noexcept;

  private:
    const Level_List* list_ = nullptr;
    const Reference_Store* store_ = nullptr;  // held; null for a list of its own
    Level_List_Ptr own_;
};

// A new copy owned by the caller, or null when no store is current, the file
// has no such table, or memory runs out.
Level_List* find_level_table(Table which);

// The same copy, telling a missing table from a shortage: STATUS_OK with
// the new list in *table, or with null when the file has no such table;
// STATUS_OUT_OF_MEMORY (and null) when memory ran out. A record built from
// tables is none when any of its lookups gives STATUS_OUT_OF_MEMORY.
Status find_level_table(Table which, Level_List** table);

// The copy into an owner (emptied first); false only when memory ran out.
bool load_level_table(Table which, Level_List_Ptr* table);

// Any record of the file by name, decoded into a new list (tests and the
// data-file check; the engine names its tables by Table). Every call builds
// a fresh list.
Status find_named_table(const char* name, Level_List** table);
Level_List* find_named_table(const char* name);

}  // namespace kelvra

#endif
