// Reading reference data: a table of the library's list gives a new level
// list, or none.
#ifndef KELVRA_STORE_NAMED_TABLES_H
#define KELVRA_STORE_NAMED_TABLES_H

#include "levels/level_list.h"
#include "store/table_names.h"

namespace kelvra {

// A new list owned by the caller, or null when no store is current, no record
// has the table's name, or memory runs out. Every call builds a fresh list.
Level_List* find_level_table(Table which);

// The same lookup, telling a missing table from a shortage: STATUS_OK with
// the new list in *table, or with null when the file has no such table;
// STATUS_OUT_OF_MEMORY (and null) when memory ran out. A record built from
// tables is none when any of its lookups gives STATUS_OUT_OF_MEMORY.
Status find_level_table(Table which, Level_List** table);

// The lookup into an owner (emptied first); false only when memory ran out.
bool load_level_table(Table which, Level_List_Ptr* table);

// The same lookups by record name, which the ones above use; the engine
// names its tables by Table, tests and the data-file check by name.
Status find_named_table(const char* name, Level_List** table);
Level_List* find_named_table(const char* name);

}  // namespace kelvra

#endif
