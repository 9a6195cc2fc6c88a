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
    Byte_Blob_Ptr value(record_table_find(store->table, &key));
    if (!value) return nullptr;
    return level_list_from_elements(value->bytes, value->length);
}

}  // namespace kelvra
