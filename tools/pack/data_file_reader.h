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
#include "store/data_digest.h"

namespace kelvra_pack {

// A data file as read: its records in file order, without the digest record,
// and what the digest record says.
struct Data_File {
    std::vector<Record> records;
    kelvra::Digest_Check digest{};
};

// Deciphers file bytes with `key`. False with a message when they yield no
// record (wrong key, damaged or empty record set) or memory runs out; a
// digest that does not match is told in `file->digest`, not refused.
bool inspect_data_file(const std::vector<std::uint8_t>& bytes, const std::string& key,
                       Data_File* file, std::string* error);

// One line on the digest: that it holds, that it does not (with both values),
// or that the file has none.
std::string digest_report(const kelvra::Digest_Check& digest);

// The records the library would take from these bytes, in file order: as
// inspect_data_file, and also false when the digest does not match.
bool decode_data_file(const std::vector<std::uint8_t>& bytes, const std::string& key,
                      std::vector<Record>* records, std::string* error);

// The whole file at `path`; false with a message starting with the path.
bool read_file_bytes(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error);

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
