// Reading reference data: a table name gives a new level list, or none.
#ifndef KELVRA_STORE_NAMED_TABLES_H
#define KELVRA_STORE_NAMED_TABLES_H

#include "levels/level_list.h"

namespace kelvra {

// A new list owned by the caller, or null when no store is current, no record
// has that name, or memory runs out. Every call builds a fresh list.
Level_List* find_level_table(const char* name);

}  // namespace kelvra

#endif
