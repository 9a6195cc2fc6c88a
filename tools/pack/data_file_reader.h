// Reading a data file back: deciphering it with the library's own record
// parser and listing its records.
#ifndef KELVRA_PACK_DATA_FILE_READER_H
#define KELVRA_PACK_DATA_FILE_READER_H

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data_file_writer.h"

namespace kelvra_pack {

// Deciphers file bytes with `key` into records, in file order. False with a
// message when they yield no record (wrong key, damaged or empty record set).
bool decode_data_file(const std::vector<std::uint8_t>& bytes, const std::string& key,
                      std::vector<Record>* records, std::string* error);

// Reads the file at `path` and decodes it; messages start with the path.
bool read_data_file(const std::string& path, const std::string& key, std::vector<Record>* records,
                    std::string* error);

// The elements of a level-table value in file order (a short tail is ignored).
std::vector<std::pair<std::uint16_t, double>> level_table_rows(
    const std::vector<std::uint8_t>& value);

// Lists each record: its name, its element count and the elements.
void print_records(std::ostream& out, const std::vector<Record>& records);

}  // namespace kelvra_pack

#endif
