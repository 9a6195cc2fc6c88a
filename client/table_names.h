// Every table name the library looks up in its data file, in one list that
// kelvra-fit, the Python package and the tests all read.
#ifndef KELVRA_CLIENT_TABLE_NAMES_H
#define KELVRA_CLIENT_TABLE_NAMES_H

#include <string>
#include <vector>

namespace kelvra_client {

// The 66 names, grouped as the library uses them.
const std::vector<std::string>& library_table_names();

// The first library table that `held` (the usable tables of a data file)
// lacks, or "" when it holds them all.
std::string first_missing_table(const std::vector<std::string>& held);

}  // namespace kelvra_client

#endif
