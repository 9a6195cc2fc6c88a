// Checking a data file without loading it: whether the library could load it
// and which of the tables it reads the file lacks. Loading takes a file that
// lacks tables (whatever records it holds); front ends refuse one with this.
#ifndef KELVRA_STORE_DATA_CHECK_H
#define KELVRA_STORE_DATA_CHECK_H

#include <cstdint>

#include "runtime/status.h"
#include "store/table_names.h"

namespace kelvra {

enum class Data_File_State {
    COMPLETE,       // every table of the list is there and usable
    LACKS_TABLE,    // tables are missing or unusable; the first of them is missing
    DAMAGED_TABLE,  // tables are missing or unusable; the first of them is unusable
    UNREADABLE,     // no file, an empty one, or one that cannot be read whole
    NO_RECORD,      // no record deciphers (damaged, or enciphered with another key)
    DIGEST_BROKEN,  // it holds a digest its records do not match
};

struct Data_File_Check {
    Data_File_State state;
    std::uint32_t missing_count;  // tables missing or unusable
    Table missing[TABLE_COUNT];   // those tables, in the list's order
};

// A table counts as usable when it holds at least one element and every
// level is a number within +-1000 dB (beyond that it is deciphered garbage,
// as an overwritten cipher block gives).
constexpr double USABLE_LEVEL_LIMIT = 1000.0;

// Reads "kelvra.dat" in the folder as load_reference_data would, without
// loading it, into *check. STATUS_OUT_OF_MEMORY when memory runs out (the
// check is then incomplete).
Status store_check_folder(const char* folder, Data_File_Check* check);

}  // namespace kelvra

#endif
