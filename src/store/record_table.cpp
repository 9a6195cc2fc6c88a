#include "store/record_table.h"

#include <atomic>
#include <cstring>
#include <new>

#include "store/blowfish.h"
#include "store/data_key.h"

namespace kelvra {

// The bytes of one parse. Names and lengths are deciphered by the parse
// itself; a record's value is deciphered into `plain` on its first use, by
// whichever thread claims it, and is read-only once its state is READY.
struct Record_Source {
    std::uint8_t* cipher;              // owned copy of the zero-padded file bytes
    std::uint8_t* plain;               // owned, same size; a value's bytes are valid once READY
    std::size_t size;                  // a multiple of 8
    std::atomic<std::uint8_t>* state;  // owned, one per possible record
    std::uint32_t slots;
    const Blowfish_Context* context;  // the key's schedule: `own`, or the build key's
    Blowfish_Context* own;            // owned, null for the build key
    Record_Source* next;              // the source of an earlier parse
};

namespace {

constexpr std::uint8_t ENCIPHERED = 0;
constexpr std::uint8_t DECIPHERING = 1;
constexpr std::uint8_t READY = 2;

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
    mem_free(source->cipher);
    mem_free(source->plain);
    mem_free(source->state);  // atomics of a byte need no destruction
    mem_delete(source->own);
    mem_delete(source);
}
using Source_Ptr = Owned<Record_Source, source_free>;

// A source holding a zero-padded copy of the bytes, with room for the state
// of every record they can hold (each takes at least 8 bytes).
Record_Source* source_create(const Byte_Blob& key, const std::uint8_t* bytes, std::size_t size,
                             std::size_t padded) {
    Source_Ptr source(mem_new<Record_Source>());
    if (!source) return nullptr;
    source->cipher = mem_new_array<std::uint8_t>(padded);
    source->plain = mem_new_array<std::uint8_t>(padded);
    if (source->cipher == nullptr || source->plain == nullptr) return nullptr;
    if (size > 0) std::memcpy(source->cipher, bytes, size);  // the tail stays zero
    source->size = padded;
    const std::size_t slots = padded / 8;
    if (slots > UINT32_MAX) return nullptr;
    void* state = mem_alloc(slots * sizeof(std::atomic<std::uint8_t>));
    if (state == nullptr) return nullptr;
    source->state = static_cast<std::atomic<std::uint8_t>*>(state);
    for (std::size_t i = 0; i < slots; ++i)
        new (&source->state[i]) std::atomic<std::uint8_t>(ENCIPHERED);
    source->slots = static_cast<std::uint32_t>(slots);
    if (is_build_key(key)) {
        source->context = &BUILD_KEY_SCHEDULE;
    } else {
        source->own = mem_new<Blowfish_Context>();
        if (source->own == nullptr) return nullptr;
        blowfish_init(source->own, key.bytes, key.length);
        source->context = source->own;
    }
    return source.release();
}

// Deciphers bytes [offset, offset + length) of the source into `out`, which
// receives exactly those bytes: blocks shared with a neighbouring record are
// deciphered aside, so no byte outside the range is written.
void decipher_range(const Record_Source* source, std::size_t offset, std::size_t length,
                    std::uint8_t* out) {
    std::size_t at = offset;
    const std::size_t end = offset + length;
    std::uint8_t block[8];
    if (at % 8 != 0) {
        const std::size_t start = at - at % 8;
        blowfish_decipher_le_to(source->context, source->cipher + start, block, 8);
        const std::size_t take = end - at < 8 - at % 8 ? end - at : 8 - at % 8;
        std::memcpy(out, block + at % 8, take);
        at += take;
    }
    const std::size_t whole = (end - at) / 8 * 8;
    if (whole > 0) {
        blowfish_decipher_le_to(source->context, source->cipher + at, out + (at - offset), whole);
        at += whole;
    }
    if (at < end) {
        blowfish_decipher_le_to(source->context, source->cipher + at, block, 8);
        std::memcpy(out + (at - offset), block, end - at);
    }
}

// Reads the plaintext of a source during its parse through a small window of
// deciphered blocks: only the blocks that hold lengths and names are
// deciphered, each once as the parse moves forward.
class Plain_Reader {
  public:
    // Longest span one call may ask for.
    static constexpr std::size_t MAX_SPAN = 256;

    explicit Plain_Reader(const Record_Source* source) : source_(source) {}

    // The plaintext of bytes [pos, pos + length), length <= MAX_SPAN, inside
    // the source; valid until the next call.
    const std::uint8_t* bytes(std::size_t pos, std::size_t length) {
        if (pos >= start_ && pos + length <= start_ + filled_) return window_ + (pos - start_);
        const std::size_t start = pos - pos % 8;
        const std::size_t end = (pos + length + 7) / 8 * 8;
        std::size_t kept = 0;
        if (start >= start_ && start < start_ + filled_) {
            kept = start_ + filled_ - start;
            std::memmove(window_, window_ + (start - start_), kept);
        }
        blowfish_decipher_le_to(source_->context, source_->cipher + start + kept, window_ + kept,
                                end - start - kept);
        start_ = start;
        filled_ = end - start;
        return window_ + (pos - start);
    }

    std::uint32_t u32(std::size_t pos) {
        const std::uint8_t* b = bytes(pos, 4);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }

    // Reads one length field at *pos; false when it or the bytes it counts
    // run past the end of the buffer.
    bool field(std::size_t* pos, std::uint32_t* length) {
        if (source_->size - *pos < 4) return false;
        const std::uint32_t n = u32(*pos);
        *pos += 4;
        if (n > source_->size - *pos) return false;
        *length = n;
        return true;
    }

    // Copies the plaintext of [pos, pos + length) into `out`.
    void copy(std::size_t pos, std::size_t length, std::uint8_t* out) {
        for (std::size_t done = 0; done < length; done += MAX_SPAN) {
            const std::size_t n = length - done < MAX_SPAN ? length - done : MAX_SPAN;
            std::memcpy(out + done, bytes(pos + done, n), n);
        }
    }

  private:
    const Record_Source* source_;
    std::size_t start_ = 0;  // the window holds the plaintext of [start_, start_ + filled_)
    std::size_t filled_ = 0;
    std::uint8_t window_[MAX_SPAN + 16];
};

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

// Appends a record with its own copy of the name, deciphered from the source.
bool append(Record_Table* table, Record_Source* source, Plain_Reader* reader,
            std::size_t name_offset, std::uint32_t name_length, std::size_t value_offset,
            std::uint32_t value_length, std::uint32_t slot) {
    if (table->count == table->capacity && !grow(table)) return false;
    Record_Entry entry{};
    std::uint8_t* name = mem_new_array<std::uint8_t>(name_length);
    if (name == nullptr) return false;
    reader->copy(name_offset, name_length, name);
    entry.name = {name_length, name};
    entry.source = source;
    entry.value_offset = value_offset;
    entry.value_length = value_length;
    entry.slot = slot;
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
    if (source == nullptr) return STATUS_NOT_POSSIBLE;
    source->next = table->sources;
    table->sources = source;
    // Until the names are indexed again, searches scan.
    drop_index(table);

    Plain_Reader reader(source);
    const std::uint32_t total = reader.u32(0);
    if (total <= 4) return build_index(table) ? STATUS_OK : STATUS_NOT_POSSIBLE;

    // Field limits are checked against the padded buffer; `total` only says
    // when to stop after a complete record.
    std::size_t pos = 4;
    std::uint32_t slot = 0;
    while (slot < source->slots) {
        std::uint32_t name_length = 0;
        std::uint32_t value_length = 0;
        if (!reader.field(&pos, &name_length)) break;
        const std::size_t name_offset = pos;
        // A short name and the value length after it are deciphered together.
        if (name_length <= Plain_Reader::MAX_SPAN - 4 && padded - pos - name_length >= 4) {
            reader.bytes(pos, name_length + 4);
        }
        pos += name_length;
        if (!reader.field(&pos, &value_length)) break;
        const std::size_t value_offset = pos;
        pos += value_length;
        if (!append(table, source, &reader, name_offset, name_length, value_offset, value_length,
                    slot++)) {
            build_index(table);
            return STATUS_NOT_POSSIBLE;
        }
        if (pos >= total) break;
    }
    return build_index(table) ? STATUS_OK : STATUS_NOT_POSSIBLE;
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

const std::uint8_t* record_table_value_bytes(const Record_Table* table, std::uint32_t number,
                                             Byte_Blob_Ptr* scratch) {
    if (table == nullptr || number >= table->count || scratch == nullptr) return nullptr;
    const Record_Entry& entry = table->entries[number];
    Record_Source* source = entry.source;
    std::uint8_t* plain = source->plain + entry.value_offset;
    if (entry.value_length == 0) return plain;
    std::atomic<std::uint8_t>& state = source->state[entry.slot];
    if (state.load(std::memory_order_acquire) == READY) return plain;
    std::uint8_t expected = ENCIPHERED;
    if (state.compare_exchange_strong(expected, DECIPHERING, std::memory_order_acquire)) {
        decipher_range(source, entry.value_offset, entry.value_length, plain);
        state.store(READY, std::memory_order_release);
        return plain;
    }
    if (expected == READY) return plain;
    // Another thread is deciphering this value now: decipher a copy of our own.
    scratch->reset(mem_new<Byte_Blob>());
    if (!*scratch) return nullptr;
    std::uint8_t* copy = mem_new_array<std::uint8_t>(entry.value_length);
    if (copy == nullptr) return nullptr;
    (*scratch)->bytes = copy;
    (*scratch)->length = entry.value_length;
    decipher_range(source, entry.value_offset, entry.value_length, copy);
    return copy;
}

Byte_Blob* record_table_value(const Record_Table* table, std::uint32_t number) {
    Byte_Blob_Ptr scratch;
    const std::uint8_t* bytes = record_table_value_bytes(table, number, &scratch);
    if (bytes == nullptr) return nullptr;
    if (scratch) return scratch.release();
    return byte_blob_create(bytes, table->entries[number].value_length);
}

Byte_Blob* record_table_find(const Record_Table* table, const Byte_Blob* name) {
    std::uint32_t number = 0;
    if (!record_table_lookup(table, name, &number)) return nullptr;
    return record_table_value(table, number);
}

void record_table_free(Record_Table* table) {
    if (table == nullptr) return;
    if (table->entries != nullptr) {
        for (std::uint32_t i = 0; i < table->count; ++i) blob_release(&table->entries[i].name);
        mem_free(table->entries);
    }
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
