#include "store/record_table.h"

#include <cstring>

#include "store/blowfish.h"

namespace kelvra {
namespace {

std::uint32_t read_u32_le(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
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

// Reads one length-counted field at *pos; false when its length field or its
// bytes run past the end of the buffer.
bool take_field(const std::uint8_t* buffer, std::size_t size, std::size_t* pos,
                const std::uint8_t** bytes, std::uint32_t* length) {
    if (size - *pos < 4) return false;
    std::uint32_t n = read_u32_le(buffer + *pos);
    *pos += 4;
    if (n > size - *pos) return false;
    *bytes = buffer + *pos;
    *length = n;
    *pos += n;
    return true;
}

// Appends a record with its own copies of name and value.
bool append(Record_Table* table, const std::uint8_t* name, std::uint32_t name_length,
            const std::uint8_t* value, std::uint32_t value_length) {
    if (table->count == table->capacity && !grow(table)) return false;
    Record_Entry entry{};
    if (!blob_assign(&entry.name, name, name_length)) return false;
    if (!blob_assign(&entry.value, value, value_length)) {
        blob_release(&entry.name);
        return false;
    }
    table->entries[table->count++] = entry;
    return true;
}

void free_bytes(std::uint8_t* p) { mem_free(p); }
void free_context(Blowfish_Context* ctx) { mem_delete(ctx); }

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

    using Buffer_Ptr = Owned<std::uint8_t, free_bytes>;
    Buffer_Ptr buffer(mem_new_array<std::uint8_t>(padded));
    if (!buffer) return STATUS_NOT_POSSIBLE;
    std::memcpy(buffer.get(), bytes, size);  // the tail stays zero

    Owned<Blowfish_Context, free_context> ctx(mem_new<Blowfish_Context>());
    if (!ctx) return STATUS_NOT_POSSIBLE;
    blowfish_init(ctx.get(), table->key.bytes, table->key.length);
    blowfish_decipher_le(ctx.get(), buffer.get(), padded);
    ctx.reset();

    const std::uint8_t* plain = buffer.get();
    const std::uint32_t total = read_u32_le(plain);
    if (total <= 4) return STATUS_OK;

    // Field limits are checked against the padded buffer; `total` only says
    // when to stop after a complete record.
    std::size_t pos = 4;
    while (true) {
        const std::uint8_t* name = nullptr;
        const std::uint8_t* value = nullptr;
        std::uint32_t name_length = 0;
        std::uint32_t value_length = 0;
        if (!take_field(plain, padded, &pos, &name, &name_length)) break;
        if (!take_field(plain, padded, &pos, &value, &value_length)) break;
        if (!append(table, name, name_length, value, value_length)) return STATUS_NOT_POSSIBLE;
        if (pos >= total) break;
    }
    return STATUS_OK;
}

Byte_Blob* record_table_find(const Record_Table* table, const Byte_Blob* name) {
    if (table == nullptr || name == nullptr || (name->bytes == nullptr && name->length > 0)) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const Byte_Blob& candidate = table->entries[i].name;
        if (candidate.length != name->length) continue;
        if (name->length > 0 && std::memcmp(candidate.bytes, name->bytes, name->length) != 0) {
            continue;
        }
        const Byte_Blob& value = table->entries[i].value;
        return byte_blob_create(value.bytes, value.length);
    }
    return nullptr;
}

void record_table_free(Record_Table* table) {
    if (table == nullptr) return;
    if (table->entries != nullptr) {
        for (std::uint32_t i = 0; i < table->count; ++i) {
            blob_release(&table->entries[i].name);
            blob_release(&table->entries[i].value);
        }
        mem_free(table->entries);
    }
    blob_release(&table->key);
    mem_delete(table);
}

}  // namespace kelvra
