// The record file: a Blowfish-enciphered stream of (name, value) records,
// deciphered into a table searched by name.
#ifndef KELVRA_STORE_RECORD_TABLE_H
#define KELVRA_STORE_RECORD_TABLE_H

#include <cstddef>
#include <cstdint>

#include "runtime/memory.h"
#include "runtime/status.h"

namespace kelvra {

// A length-counted byte string; nothing is terminated. In a table the bytes
// are owned; a blob made by the caller for a search may point anywhere.
struct Byte_Blob {
    std::uint32_t length;
    std::uint8_t* bytes;
};

// The deciphered bytes of one parse (record_table.cpp).
struct Record_Source;

// A record: its name and its value, both inside the deciphered bytes of the
// parse it came from, which the table owns.
struct Record_Entry {
    Byte_Blob name;  // bytes owned by the record's source
    const std::uint8_t* value;
    std::uint32_t value_length;
};

struct Record_Table {
    Byte_Blob key;          // owned copy of the cipher key
    Record_Entry* entries;  // owned array of `capacity` entries
    std::uint32_t count;
    std::uint32_t capacity;
    Record_Source* sources;    // owned, one per parse, newest first
    std::uint32_t* index;      // owned hash of the names: entry number + 1, 0 when free
    std::uint32_t index_size;  // a power of two; 0 when there is no index (search scans)
};

// Capacity of a new table; it doubles whenever a record is appended to a full array.
constexpr std::uint32_t RECORD_TABLE_INITIAL_CAPACITY = 3;

// A new heap blob holding a copy of `length` bytes (length 0 allowed); null
// when memory runs out.
Byte_Blob* byte_blob_create(const void* bytes, std::uint32_t length);
void byte_blob_free(Byte_Blob* blob);

// A new empty table holding a copy of the key; null when memory runs out.
Record_Table* record_table_create(const std::uint8_t* key, std::size_t key_length);

// Takes a copy of `size` file bytes (zero-padded to a multiple of 8), deciphers
// it whole with the table's key in one pass, splits it into records and
// appends each; then indexes the names. The table is read-only afterwards. A
// malformed record ends the parse and keeps the records before it (STATUS_OK).
// STATUS_OUT_OF_MEMORY when memory ran out: the table then holds the records
// appended so far, stays valid and is searched without an index;
// STATUS_NOT_POSSIBLE for a size beyond any buffer, STATUS_MISSING for null.
Status record_table_parse(Record_Table* table, const std::uint8_t* bytes, std::size_t size);

// The number of the first record whose name has exactly these bytes; false
// when none matches.
bool record_table_lookup(const Record_Table* table, const Byte_Blob* name, std::uint32_t* number);

// The deciphered value of record `number` (value_length bytes), owned by the
// table and valid as long as the table is; null when there is no such record.
// Safe to call from several threads at once.
const std::uint8_t* record_table_value_bytes(const Record_Table* table, std::uint32_t number);

// A new copy of the value of record `number`; null when memory runs out.
Byte_Blob* record_table_value(const Record_Table* table, std::uint32_t number);

// A new copy of the value of the first record whose name has exactly these
// bytes, or null when none matches or memory runs out.
Byte_Blob* record_table_find(const Record_Table* table, const Byte_Blob* name);

// Releases the parsed bytes, the index, the key copy, the entry array and the
// table.
void record_table_free(Record_Table* table);

using Byte_Blob_Ptr = Owned<Byte_Blob, byte_blob_free>;
using Record_Table_Ptr = Owned<Record_Table, record_table_free>;

}  // namespace kelvra

#endif
