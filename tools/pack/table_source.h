// Readable table sources: "table NAME" ... rows ... "end" blocks with
// provenance headers. Only the name and the (frequency, level) rows are kept.
#ifndef KELVRA_PACK_TABLE_SOURCE_H
#define KELVRA_PACK_TABLE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvra_pack {

struct Source_Table {
    std::string name;
    std::vector<std::pair<std::uint16_t, double>> rows;
    std::string file;  // where the table was opened, for messages
    std::size_t line = 0;
};

// Parses one source text named `file` and appends its tables. On a malformed
// source returns false with "FILE:LINE: reason" in *error; *tables then holds
// the tables before the fault.
bool parse_table_source(const std::string& text, const std::string& file,
                        std::vector<Source_Table>* tables, std::string* error);

// Reads and parses the file at `path` (messages name it as given).
bool read_table_source(const std::string& path, std::vector<Source_Table>* tables,
                       std::string* error);

// False with a message naming both places when two tables share a name.
bool check_unique_names(const std::vector<Source_Table>& tables, std::string* error);

}  // namespace kelvra_pack

#endif
