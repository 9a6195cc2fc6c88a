/*
 * Checks a record table against the digest stored in one of its own records. The digest is a
 * CRC-32C chained through the other records in table order, so both their content and their order
 * count. The check finds the digest record, recomputes the chain without it and compares; the
 * outcome is in check->state, while the returned status tells whether the check could be carried
 * out.
 */
#include "store/data_digest.h"

#include "store/crc32c.h"

namespace kelvra {
namespace {

// Feeds the length as four little-endian bytes, so the digest is the same on any host.
std::uint32_t crc_of_length(std::uint32_t crc, std::uint32_t length) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    return crc32c(bytes, sizeof bytes, crc);
}

}  // namespace

std::uint32_t record_digest_add(std::uint32_t digest, const std::uint8_t* name,
                                std::uint32_t name_length, const std::uint8_t* value,
                                std::uint32_t value_length) {
    // The lengths mark where name and value end: without them, name "ab" with value "c" would feed
    // the same bytes as "a" with "bc".
    digest = crc_of_length(digest, name_length);
    digest = crc32c(name, name_length, digest);
    digest = crc_of_length(digest, value_length);
    return crc32c(value, value_length, digest);
}

Status record_table_check_digest(const Record_Table* table, Digest_Check* check) {
    *check = Digest_Check{Digest_State::NONE, 0, 0, 0};
    // No table, or below no digest record, is not an error: the status is OK and the state stays
    // NONE.
    if (table == nullptr) return STATUS_OK;
    const Byte_Blob name{DIGEST_RECORD_NAME_LENGTH,
                         reinterpret_cast<std::uint8_t*>(const_cast<char*>(DIGEST_RECORD_NAME))};
    std::uint32_t number = 0;
    if (!record_table_lookup(table, &name, &number)) return STATUS_OK;
    check->number = number;

    std::uint32_t computed = 0;
    for (std::uint32_t i = 0; i < table->count; ++i) {
        // The digest cannot cover the record that holds it, since storing the value would change
        // the result.
        if (i == number) continue;
        const Record_Entry& entry = table->entries[i];
        const std::uint8_t* value = record_table_value_bytes(table, i);
        // The state is still NONE here, so only the status tells this failure from a table without
        // a digest.
        if (value == nullptr) return STATUS_NOT_POSSIBLE;
        computed = record_digest_add(computed, entry.name.bytes, entry.name.length, value,
                                     entry.value_length);
    }
    check->computed = computed;

    const std::uint8_t* stored = record_table_value_bytes(table, number);
    if (stored == nullptr) return STATUS_NOT_POSSIBLE;
    bool holds = false;
    // A value of another length is not read; it counts as BROKEN, with check->stored left at 0.
    if (table->entries[number].value_length == DIGEST_VALUE_LENGTH) {
        check->stored = static_cast<std::uint32_t>(stored[0]) |
                        static_cast<std::uint32_t>(stored[1]) << 8 |
                        static_cast<std::uint32_t>(stored[2]) << 16 |
                        static_cast<std::uint32_t>(stored[3]) << 24;
        holds = check->stored == computed;
    }
    check->state = holds ? Digest_State::HOLDS : Digest_State::BROKEN;
    return STATUS_OK;
}

}  // namespace kelvra
