// Fuzzes the record-file parser, the digest check and the level-table
// decoder. Each input is tried twice: as the file bytes themselves, and as a
// plaintext enciphered with the build key first (so the fuzzer can steer
// totals and lengths).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "levels/level_list.h"
#include "store/blowfish.h"
#include "store/data_digest.h"
#include "store/data_key.h"
#include "store/record_table.h"

namespace {

const std::uint8_t* key() { return reinterpret_cast<const std::uint8_t*>(kelvra::DATA_KEY); }

void check(bool condition) {
    if (!condition) std::abort();
}

void parse_and_search(const std::uint8_t* bytes, std::size_t size) {
    kelvra::Record_Table_Ptr table(kelvra::record_table_create(key(), kelvra::DATA_KEY_LENGTH));
    check(table != nullptr);
    check(kelvra::record_table_parse(table.get(), bytes, size) == kelvra::STATUS_OK);
    check(table->count <= table->capacity);
    // The digest check reads every value; it holds only for a record of 4 bytes.
    kelvra::Digest_Check digest{};
    check(kelvra::record_table_check_digest(table.get(), &digest) == kelvra::STATUS_OK);
    if (digest.state == kelvra::Digest_State::HOLDS) {
        check(digest.number < table->count && table->entries[digest.number].value_length == 4);
    }
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const kelvra::Record_Entry& entry = table->entries[i];
        kelvra::Byte_Blob_Ptr value(kelvra::record_table_find(table.get(), &entry.name));
        check(value != nullptr);
        kelvra::Level_List_Ptr list(kelvra::level_list_from_elements(value->bytes, value->length));
        check(list != nullptr);
        check(kelvra::level_list_count(list.get()) <= value->length / 16);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parse_and_search(data, size);

    std::vector<std::uint8_t> file(data, data + size);
    file.resize((size + 7) / 8 * 8, 0);
    static kelvra::Blowfish_Context ctx;
    static bool keyed = false;
    if (!keyed) {
        kelvra::blowfish_init(&ctx, key(), kelvra::DATA_KEY_LENGTH);
        keyed = true;
    }
    kelvra::blowfish_encipher_le(&ctx, file.data(), file.size());
    parse_and_search(file.data(), file.size());
    return 0;
}
