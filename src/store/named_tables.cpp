/*
 * Hands out reference tables in three ways: read in place through a view, kept by a record, or
 * copied into a new list. Views and kept lists point at the lists the store decoded at its load,
 * so what keeps them valid is a read or a hold on that store. Lookup by name instead searches the
 * record table and decodes the value afresh. The overloads without a status wrap those with one.
 */
#include "store/named_tables.h"

#include <cstring>
#include <utility>

#include "store/record_table.h"

namespace kelvra {

Level_Table::Level_Table(Table which) noexcept
    : list_(nullptr), index_(static_cast<std::size_t>(which)) {
    const Reference_Store* store = read_.store();
    // A value outside the enum's tables leaves the view empty, just as a null entry does.
    if (store != nullptr && index_ < TABLE_COUNT) list_ = store->library_table[index_];
}

double Level_Table::overall() const noexcept {
    // A non-null list also proves that the read has a store, so the store is used below without a
    // check.
    if (list_ == nullptr) return ENGINE_NO_LEVEL;
    const Reference_Store* store = read_.store();
    double overall = ENGINE_NO_LEVEL;
    // This acquire pairs with the release store below: a thread that sees the flag set also sees
    // the bits, so their own load can be relaxed.
    if (store->overall_known[index_].load(std::memory_order_acquire)) {
        const std::uint64_t bits = store->overall_bits[index_].load(std::memory_order_relaxed);
        std::memcpy(&overall, &bits, sizeof overall);
        return overall;
    }
    // A failure is kept like a result, so later calls return ENGINE_NO_LEVEL without trying again.
    if (level_list_overall(list_, &overall) != STATUS_OK) overall = ENGINE_NO_LEVEL;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &overall, sizeof bits);
    store->overall_bits[index_].store(bits, std::memory_order_relaxed);
    store->overall_known[index_].store(true, std::memory_order_release);
    return overall;
}

void Kept_List::keep_table(Table which) noexcept {
    reset();
    const auto i = static_cast<std::size_t>(which);
    const Store_Read read;
    if (read.store() == nullptr || i >= TABLE_COUNT || read.store()->library_table[i] == nullptr) {
        return;
    }
    // The hold is taken while the read still lives, leaving no gap in which a load could release
    // the store.
    store_ = store_hold(read);
    list_ = store_->library_table[i];
}

void Kept_List::own(Level_List_Ptr list) noexcept {
    reset();
    own_ = std::move(list);
    list_ = own_.get();
}

void Kept_List::reset() noexcept {
    store_let_go(store_);
    store_ = nullptr;
    own_.reset();
    list_ = nullptr;
}

bool Kept_List::copy_from(const Kept_List& from) noexcept {
    // Without this check, reset() would drop the very list about to be copied.
    if (&from == this) return true;
    reset();
    if (from.store_ != nullptr) {
        store_hold_again(from.store_);
        store_ = from.store_;
        list_ = from.list_;
        return true;
    }
    if (from.list_ == nullptr) return true;
    own(Level_List_Ptr(level_list_copy(from.list_)));
    return list_ != nullptr;
}

Status find_named_table(const char* name, Level_List** table) {
    *table = nullptr;
    const Store_Read read;  // a load meanwhile does not release the store read here
    const Reference_Store* store = read.store();
    if (store == nullptr || store->table == nullptr || name == nullptr) return STATUS_OK;
    const std::size_t length = std::strlen(name);
    if (length > UINT32_MAX) return STATUS_OK;
    // The key borrows the caller's characters without the terminator ("ab" gives length 2); the
    // cast is sound because the lookup only reads them.
    Byte_Blob key{static_cast<std::uint32_t>(length),
                  reinterpret_cast<std::uint8_t*>(const_cast<char*>(name))};
    std::uint32_t number = 0;
    if (!record_table_lookup(store->table, &key, &number)) return STATUS_OK;
    *table = level_list_from_elements(record_table_value_bytes(store->table, number),
                                      store->table->entries[number].value_length);
    return *table != nullptr ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

Status find_level_table(Table which, Level_List** table) {
    *table = nullptr;
    // The view must outlive the copy below, since it keeps the source list from being released.
    const Level_Table found(which);
    if (!found) return STATUS_OK;
    *table = level_list_copy(found.get());
    return *table != nullptr ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

Level_List* find_named_table(const char* name) {
    Level_List* table = nullptr;
    find_named_table(name, &table);
    return table;
}

bool load_level_table(Table which, Level_List_Ptr* table) {
    Level_List* found = nullptr;
    const Status status = find_level_table(which, &found);
    // Runs on failure too, so the owner's earlier list is never left in place.
    table->reset(found);
    return status == STATUS_OK;
}

Level_List* find_level_table(Table which) {
    Level_List* table = nullptr;
    find_level_table(which, &table);
    return table;
}

}  // namespace kelvra
