/*
 * Takes a data file through the stages of a load (read, parse, digest, table lookups) on a local
 * record table that is dropped on return, so the current store stays as it is. Findings about the
 * file go into the check's state with STATUS_OK, while another status means the check itself could
 * not finish. The first stage to fail ends the run, so missing tables are listed only for a file
 * whose digest, if it has one, matches.
 */
#include "store/data_check.h"

#include <cmath>
#include <cstring>

#include "store/data_digest.h"
#include "store/data_key.h"
#include "store/data_location.h"
#include "store/record_table.h"

namespace kelvra {
namespace {

using Table_Ptr = Owned<Record_Table, record_table_free>;

// A level table's value: 16-byte elements, the level a little-endian double
// at byte 8 of each.
bool usable(const std::uint8_t* value, std::uint32_t length) {
    if (value == nullptr || length < 16) return false;
    // Only whole elements count: a length of 40 checks those at 0 and 16 and ignores the last 8
    // bytes.
    for (std::uint32_t at = 0; at + 16 <= length; at += 16) {
        std::uint64_t bits = 0;
        // Going from byte 15 down to 8 leaves byte 8 lowest, whatever the host's byte order.
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | value[at + 8 + i];
        double level = 0.0;
        std::memcpy(&level, &bits, sizeof level);
        // NaN compares false with the limit, so it needs the finite test.
        if (!std::isfinite(level) || std::fabs(level) > USABLE_LEVEL_LIMIT) return false;
    }
    return true;
}

}  // namespace

Status store_check_folder(const char* folder, Data_File_Check* check) {
    check->state = Data_File_State::COMPLETE;
    check->missing_count = 0;
    if (folder == nullptr) {  // loads nothing either
        check->state = Data_File_State::UNREADABLE;
        return STATUS_OK;
    }
    char path[STORE_PATH_SIZE];
    store_join_path(folder, path);
    Buffer_Ptr bytes;
    std::size_t size = 0;
    switch (store_read_file(path, &bytes, &size)) {
        case File_Read::READ:
            break;
        case File_Read::UNREADABLE:
            check->state = Data_File_State::UNREADABLE;
            return STATUS_OK;
        case File_Read::NO_MEMORY:
            return STATUS_OUT_OF_MEMORY;
    }
    Table_Ptr table(
        record_table_create(reinterpret_cast<const std::uint8_t*>(DATA_KEY), DATA_KEY_LENGTH));
    if (!table) return STATUS_OUT_OF_MEMORY;
    const Status parsed = record_table_parse(table.get(), bytes.get(), size);
    if (parsed != STATUS_OK) return parsed;
    bytes.reset();
    if (table->count == 0) {
        check->state = Data_File_State::NO_RECORD;
        return STATUS_OK;
    }
    Digest_Check digest{};
    const Status checked = record_table_check_digest(table.get(), &digest);
    if (checked != STATUS_OK) return checked;
    // A file without a digest record goes on, as one with a matching digest does.
    if (digest.state == Digest_State::BROKEN) {
        check->state = Data_File_State::DIGEST_BROKEN;
        return STATUS_OK;
    }
    for (std::size_t i = 0; i < TABLE_COUNT; ++i) {
        const char* name = table_name(table_at(i));
        Byte_Blob key{static_cast<std::uint32_t>(std::strlen(name)),
                      reinterpret_cast<std::uint8_t*>(const_cast<char*>(name))};
        std::uint32_t number = 0;
        const bool found = record_table_lookup(table.get(), &key, &number);
        if (found && usable(record_table_value_bytes(table.get(), number),
                            table->entries[number].value_length)) {
            continue;
        }
        // Only the first failing table sets the state: one absent, then one damaged, gives
        // LACKS_TABLE with a count of 2.
        if (check->missing_count == 0)
            check->state = found ? Data_File_State::DAMAGED_TABLE : Data_File_State::LACKS_TABLE;
        // At most one entry is added per pass, so the array of TABLE_COUNT cannot overflow.
        check->missing[check->missing_count++] = table_at(i);
    }
    return STATUS_OK;
}

}  // namespace kelvra
