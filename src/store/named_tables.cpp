#include "store/named_tables.h"

#include <cstring>

#include "store/data_location.h"
#include "store/record_table.h"

namespace kelvra {

namespace {

// The list of record `number`, decoded straight from its deciphered value.
Status decode_record(const Record_Table* records, std::uint32_t number, Level_List** table) {
    const std::uint8_t* value = record_table_value_bytes(records, number);
    if (value == nullptr) return STATUS_NOT_POSSIBLE;
    *table = level_list_from_elements(value, records->entries[number].value_length);
    return *table != nullptr ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

}  // namespace

Status find_named_table(const char* name, Level_List** table) {
    *table = nullptr;
    const Store_Read read;  // a load meanwhile does not release the store read here
    const Reference_Store* store = read.store();
    if (store == nullptr || store->table == nullptr || name == nullptr) return STATUS_OK;
    const std::size_t length = std::strlen(name);
    if (length > UINT32_MAX) return STATUS_OK;
    Byte_Blob key{static_cast<std::uint32_t>(length),
                  reinterpret_cast<std::uint8_t*>(const_cast<char*>(name))};
    std::uint32_t number = 0;
    if (!record_table_lookup(store->table, &key, &number)) return STATUS_OK;
    return decode_record(store->table, number, table);
}

Status find_level_table(Table which, Level_List** table) {
    *table = nullptr;
    const auto i = static_cast<std::size_t>(which);
    if (i >= TABLE_COUNT) return STATUS_OK;
    const Store_Read read;  // a load meanwhile does not release the store read here
    const Reference_Store* store = read.store();
    if (store == nullptr || store->table == nullptr || store->library_record[i] == 0) {
        return STATUS_OK;
    }
    return decode_record(store->table, store->library_record[i] - 1, table);
}

Level_List* find_named_table(const char* name) {
    Level_List* table = nullptr;
    find_named_table(name, &table);
    return table;
}

bool load_level_table(Table which, Level_List_Ptr* table) {
    Level_List* found = nullptr;
    const Status status = find_level_table(which, &found);
    table->reset(found);
    return status == STATUS_OK;
}

Level_List* find_level_table(Table which) {
    Level_List* table = nullptr;
    find_level_table(which, &table);
    return table;
}

}  // namespace kelvra
