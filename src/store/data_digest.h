// The data file's digest record: a file may prove itself intact by holding
// one record named "#crc" whose value is the CRC-32C (4 bytes, little-endian)
// of every other record.
//
// What the digest covers: the records as the parser reads them, deciphered,
// in file order, each as its name length (u32 LE), name bytes, value length
// (u32 LE) and value bytes -- the plaintext of those records exactly. Every
// lookup's answer depends on the names, the values and their order (the first
// of two alike wins), so any change of meaning changes the digest. Not
// covered: the total field, which only says where reading stops (a change that
// adds, drops or shifts a record is caught through the records), and bytes
// after the last record, which nothing reads.
//
// Where the packer puts it: first, with a name of 4 bytes, so that the total,
// both of its length fields and its name lie in the first two 8-byte cipher
// blocks. A damaged cipher block deciphers to 8 meaningless bytes; in those two
// blocks that breaks a length field, the parse reads no record, and the file is
// refused like any file without records. Damage anywhere later leaves the
// digest record readable and breaks the match. A file without the record (one
// enciphered elsewhere) is taken as it is.
//
// No table source can name a table "#crc": '#' starts a comment there, and
// the library builds no name containing it.
#ifndef KELVRA_STORE_DATA_DIGEST_H
#define KELVRA_STORE_DATA_DIGEST_H

#include <cstdint>

#include "runtime/status.h"
#include "store/record_table.h"

namespace kelvra {

constexpr char DIGEST_RECORD_NAME[] = "#crc";
constexpr std::uint32_t DIGEST_RECORD_NAME_LENGTH = sizeof DIGEST_RECORD_NAME - 1;
constexpr std::uint32_t DIGEST_VALUE_LENGTH = 4;

// The digest continued over one more record (start from 0).
std::uint32_t record_digest_add(std::uint32_t digest, const std::uint8_t* name,
                                std::uint32_t name_length, const std::uint8_t* value,
                                std::uint32_t value_length);

enum class Digest_State {
    NONE,    // the file holds no digest record
    HOLDS,   // it holds one, and it matches the other records
    BROKEN,  // it holds one that does not match (or is not 4 bytes long)
};

struct Digest_Check {
    Digest_State state;
    std::uint32_t number;    // the digest record's number in the table (unless NONE)
    std::uint32_t stored;    // the digest the record holds (when 4 bytes long)
    std::uint32_t computed;  // the digest of the other records (unless NONE)
};

// Checks the first record named "#crc" against every other record of a
// parsed table (its values are deciphered by the parse). STATUS_NOT_POSSIBLE
// when a value cannot be read.
Status record_table_check_digest(const Record_Table* table, Digest_Check* check);

}  // namespace kelvra

#endif
