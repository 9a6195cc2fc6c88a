// Checking a data file before it is loaded: the library takes a damaged file
// (whatever records it could read) and reports success, so kelvra-fit and the
// Python package read the file first and refuse one that lacks a table.
#ifndef KELVRA_CLIENT_DATA_FILE_CHECK_H
#define KELVRA_CLIENT_DATA_FILE_CHECK_H

#include <string>

namespace kelvra_client {

// "" when the file at `path` deciphers with this build's key and holds every
// table of library_table_names() with at least one element and levels that
// are numbers within +-1000; otherwise the reason, naming the first table
// that fails. (Garbage that happens to look like such levels is not seen.)
std::string data_file_problem(const std::string& path);

}  // namespace kelvra_client

#endif
