#include "store/named_tables.h"

#include <cstring>

#include "store/data_location.h"
#include "store/record_table.h"

namespace kelvra {

Level_List* find_level_table(const char* name) {
    const Reference_Store* store = current_store();
    if (store == nullptr || store->table == nullptr || name == nullptr) return nullptr;
    const std::size_t length = std::strlen(name);
    if (length > UINT32_MAX) return nullptr;
    Byte_Blob key{static_cast<std::uint32_t>(length),
                  reinterpret_cast<std::uint8_t*>(const_cast<char*>(name))};
    std::uint32_t number = 0;
    if (!record_table_lookup(store->table, &key, &number)) return nullptr;
    // The list is decoded straight from the table's deciphered value.
    Byte_Blob_Ptr scratch;
    const std::uint8_t* value = record_table_value_bytes(store->table, number, &scratch);
    if (value == nullptr) return nullptr;
    return level_list_from_elements(value, store->table->entries[number].value_length);
}

}  // namespace kelvra
