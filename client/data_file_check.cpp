/*
 * Reads a data file's records with this build's key and returns an error text, empty when each
 * required table is present with plausible levels. Only tables that pass are listed as usable, so
 * a damaged one at first looks the same as an absent one.
 */
#include "data_file_check.h"

#include <cmath>
#include <vector>

#include "data_file_reader.h"
#include "table_names.h"

namespace kelvra_client {

std::string data_file_problem(const std::string& path) {
    std::vector<kelvra_pack::Record> records;
    std::string error;
    if (!kelvra_pack::read_data_file(path, kelvra_pack::build_key(), &records, &error))
        return error;
    std::vector<std::string> usable;
    for (const kelvra_pack::Record& r : records) {
        const auto rows = kelvra_pack::level_table_rows(r.value);
        // A table without rows counts as unusable from the start.
        bool finite = !rows.empty();
        // A level table holds decibels and coefficients: a level beyond
        // +-1000 is deciphered garbage, as an overwritten block gives.
        for (const auto& row : rows)
            finite = finite && std::isfinite(row.second) && std::fabs(row.second) <= 1000.0;
        if (finite) usable.push_back(r.name);
    }
    const std::string missing = first_missing_table(usable);
    if (missing.empty()) return "";
    // Tells the two cases apart: a record with that name exists but failed the test above, or
    // there is none.
    for (const kelvra_pack::Record& r : records) {
        if (r.name == missing)
            return path + ": the table \"" + missing +
                   "\" is damaged (no element, or a level that is not a number or beyond "
                   "+-1000)";
    }
    return path + ": lacks the table \"" + missing +
           "\" (the file is damaged or truncated, or made for another version)";
}

}  // namespace kelvra_client
