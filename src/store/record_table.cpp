#include "store/record_table.h"

#include <cstring>

#include "store/blowfish.h"
#include "store/data_key.h"

namespace kelvra {

// The bytes of one parse, deciphered whole by the parse; names and values of
// its records point into them. Read-only once the parse is done.
struct Record_Source {
    std::uint8_t* plain;  // owned copy of the zero-padded file bytes, deciphered
    std::size_t size;     // a multiple of 8
    Record_Source* next;  // the source of an earlier parse
};

namespace {

// The build key's schedule, made by the compiler: loading the shipped data
// file needs no key schedule at run time.
constexpr Blowfish_Context BUILD_KEY_SCHEDULE = blowfish_schedule(DATA_KEY, DATA_KEY_LENGTH);

bool is_build_key(const Byte_Blob& key) {
    return key.length == DATA_KEY_LENGTH && std::memcmp(key.bytes, DATA_KEY, DATA_KEY_LENGTH) == 0;
}

// Fills `blob` with an owned copy of the bytes; false when memory runs out.
bool blob_assign(Byte_Blob* blob, const std::uint8_t* bytes, std::uint32_t length) {
    std::uint8_t* copy = mem_new_array<std::uint8_t>(length);
    if (copy == nullptr) return false;
    if (length > 0) std::memcpy(copy, bytes, length);
    blob->bytes = copy;
    blob->length = length;
    return true;
}

void blob_release(Byte_Blob* blob) {
    mem_free(blob->bytes);
    blob->bytes = nullptr;
    blob->length = 0;
}

bool same_name(const Byte_Blob& a, const Byte_Blob& b) {
    return a.length == b.length && (a.length == 0 || std::memcmp(a.bytes, b.bytes, a.length) == 0);
}

// FNV-1a over the name bytes.
std::uint32_t name_hash(const Byte_Blob& name) {
    std::uint32_t h = 2166136261u;
    for (std::uint32_t i = 0; i < name.length; ++i) {
        h ^= name.bytes[i];
        h *= 16777619u;
    }
    return h;
}

void source_free(Record_Source* source) {
    if (source == nullptr) return;
    mem_free(source->plain);
    mem_delete(source);
}
using Source_Ptr = Owned<Record_Source, source_free>;
using Context_Ptr = Owned<Blowfish_Context, mem_delete<Blowfish_Context>>;

// A source holding the zero-padded bytes deciphered with the key, or null
// when memory runs out.
Record_Source* source_create(const Byte_Blob& key, const std::uint8_t* bytes, std::size_t size,
                             std::size_t padded) {
    Source_Ptr source(mem_new<Record_Source>());
    if (!source) return nullptr;
    source->plain = mem_new_array<std::uint8_t>(padded);
    if (source->plain == nullptr) return nullptr;
    if (size > 0) std::memcpy(source->plain, bytes, size);  // the tail stays zero
    source->size = padded;
    const Blowfish_Context* context = &BUILD_KEY_SCHEDULE;
    Context_Ptr own;
    if (!is_build_key(key)) {
        own.reset(mem_new<Blowfish_Context>());
        if (!own) return nullptr;
        blowfish_init(own.get(), key.bytes, key.length);
        context = own.get();
    }
    blowfish_decipher_le(context, source->plain, padded);
    return source.release();
}

std::uint32_t u32_at(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Reads one length field of the source at *pos; false when it or the bytes
// it counts run past the end of the buffer.
bool read_field(const Record_Source* source, std::size_t* pos, std::uint32_t* length) {
    if (source->size - *pos < 4) return false;
    const std::uint32_t n = u32_at(source->plain + *pos);
    *pos += 4;
    if (n > source->size - *pos) return false;
    *length = n;
    return true;
}

// Doubles the entry array; false (the table unchanged) when memory runs out.
bool grow(Record_Table* table) {
    if (table->capacity > UINT32_MAX / 2) return false;
    std::uint32_t capacity = table->capacity * 2;
    Record_Entry* entries = mem_new_array<Record_Entry>(capacity);
    if (entries == nullptr) return false;
    if (table->count > 0) std::memcpy(entries, table->entries, table->count * sizeof(Record_Entry));
    mem_free(table->entries);
    table->entries = entries;
    table->capacity = capacity;
    return true;
}

// Appends a record whose name and value lie in the source at these places.
bool append(Record_Table* table, const Record_Source* source, std::size_t name_offset,
            std::uint32_t name_length, std::size_t value_offset, std::uint32_t value_length) {
    if (table->count == table->capacity && !grow(table)) return false;
    Record_Entry entry{};
    entry.name = {name_length, source->plain + name_offset};
    entry.value = source->plain + value_offset;
    entry.value_length = value_length;
    table->entries[table->count++] = entry;
    return true;
}

void drop_index(Record_Table* table) {
    mem_free(table->index);
    table->index = nullptr;
    table->index_size = 0;
}

// Hashes every name, keeping the first record of each; false when memory
// runs out (the table then has no index and is scanned).
bool build_index(Record_Table* table) {
    drop_index(table);
    if (table->count > (1u << 29)) return true;  // too large to index: scanned
    std::uint32_t size = 8;
    while (size < 2 * table->count) size *= 2;
    std::uint32_t* index = mem_new_array<std::uint32_t>(size);
    if (index == nullptr) return false;
    const std::uint32_t mask = size - 1;
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const Byte_Blob& name = table->entries[i].name;
        std::uint32_t h = name_hash(name) & mask;
        bool seen = false;
        while (index[h] != 0 && !seen) {
            seen = same_name(table->entries[index[h] - 1].name, name);
            h = (h + 1) & mask;
        }
        if (!seen) index[h] = i + 1;
    }
    table->index = index;
    table->index_size = size;
    return true;
}

}  // namespace

Byte_Blob* byte_blob_create(const void* bytes, std::uint32_t length) {
    Byte_Blob* blob = mem_new<Byte_Blob>();
    if (blob == nullptr) return nullptr;
    if (!blob_assign(blob, static_cast<const std::uint8_t*>(bytes), length)) {
        mem_delete(blob);
        return nullptr;
    }
    return blob;
}

void byte_blob_free(Byte_Blob* blob) {
    if (blob == nullptr) return;
    blob_release(blob);
    mem_delete(blob);
}

Record_Table* record_table_create(const std::uint8_t* key, std::size_t key_length) {
    if (key_length > UINT32_MAX || (key == nullptr && key_length > 0)) return nullptr;
    Record_Table_Ptr table(mem_new<Record_Table>());
    if (!table) return nullptr;
    table->entries = mem_new_array<Record_Entry>(RECORD_TABLE_INITIAL_CAPACITY);
    if (table->entries == nullptr) return nullptr;
    table->capacity = RECORD_TABLE_INITIAL_CAPACITY;
    if (!blob_assign(&table->key, key, static_cast<std::uint32_t>(key_length))) return nullptr;
    return table.release();
}

Status record_table_parse(Record_Table* table, const std::uint8_t* bytes, std::size_t size) {
    if (table == nullptr || (bytes == nullptr && size > 0)) return STATUS_MISSING;
    if (size > SIZE_MAX - 7) return STATUS_NOT_POSSIBLE;
    const std::size_t padded = (size + 7) / 8 * 8;
    if (padded == 0) return STATUS_OK;

    Record_Source* source = source_create(table->key, bytes, size, padded);
    if (source == nullptr) return STATUS_OUT_OF_MEMORY;
    source->next = table->sources;
    table->sources = source;
    // Until the names are indexed again, searches scan.
    drop_index(table);

    const std::uint32_t total = u32_at(source->plain);
    if (total <= 4) return build_index(table) ? STATUS_OK : STATUS_OUT_OF_MEMORY;

    // Field limits are checked against the padded buffer; `total` only says
    // when to stop after a complete record. A record takes at least 8 bytes.
    std::size_t pos = 4;
    for (std::size_t records = 0; records < padded / 8; ++records) {
        std::uint32_t name_length = 0;
        std::uint32_t value_length = 0;
        if (!read_field(source, &pos, &name_length)) break;
        const std::size_t name_offset = pos;
        pos += name_length;
        if (!read_field(source, &pos, &value_length)) break;
        const std::size_t value_offset = pos;
        pos += value_length;
        if (!append(table, source, name_offset, name_length, value_offset, value_length)) {
            build_index(table);
            return STATUS_OUT_OF_MEMORY;
        }
        if (pos >= total) break;
    }
    return build_index(table) ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

bool record_table_lookup(const Record_Table* table, const Byte_Blob* name, std::uint32_t* number) {
    if (table == nullptr || name == nullptr || (name->bytes == nullptr && name->length > 0)) {
        return false;
    }
    if (table->index != nullptr) {
        const std::uint32_t mask = table->index_size - 1;
        for (std::uint32_t h = name_hash(*name) & mask; table->index[h] != 0; h = (h + 1) & mask) {
            const std::uint32_t i = table->index[h] - 1;
            if (same_name(table->entries[i].name, *name)) {
                *number = i;
                return true;
            }
        }
        return false;
    }
    for (std::uint32_t i = 0; i < table->count; ++i) {
        if (same_name(table->entries[i].name, *name)) {
            *number = i;
            return true;
        }
    }
    return false;
}

const std::uint8_t* record_table_value_bytes(const Record_Table* table, std::uint32_t number) {
    if (table == nullptr || number >= table->count) return nullptr;
    return table->entries[number].value;
}

Byte_Blob* record_table_value(const Record_Table* table, std::uint32_t number) {
    const std::uint8_t* bytes = record_table_value_bytes(table, number);
    if (bytes == nullptr) return nullptr;
    return byte_blob_create(bytes, table->entries[number].value_length);
}

Byte_Blob* record_table_find(const Record_Table* table, const Byte_Blob* name) {
    std::uint32_t number = 0;
    if (!record_table_lookup(table, name, &number)) return nullptr;
    return record_table_value(table, number);
}

void record_table_free(Record_Table* table) {
    if (table == nullptr) return;
    mem_free(table->entries);
    while (table->sources != nullptr) {
        Record_Source* next = table->sources->next;
        source_free(table->sources);
        table->sources = next;
    }
    drop_index(table);
    blob_release(&table->key);
    mem_delete(table);
}

}  // namespace kelvra
