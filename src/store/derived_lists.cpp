#include "store/derived_lists.h"

#include "levels/local_level_list.h"

namespace kelvra {

namespace {

constexpr int kNone = 0;
constexpr int kWriting = 1;
constexpr int kKept = 2;

}  // namespace

Derived_Slot::Derived_Slot(Derived_List which) noexcept
    : generation_(store_generation()), index_(static_cast<std::size_t>(which)) {}

const Level_List* Derived_Slot::kept() const noexcept {
    const Reference_Store* store = read_.store();
    if (store == nullptr || index_ >= DERIVED_LIST_COUNT) return nullptr;
    if (store->derived_state[index_].load(std::memory_order_acquire) != kKept) return nullptr;
    return &store->derived[index_];
}

void Derived_Slot::keep(const Level_List* list) noexcept {
    const Reference_Store* store = read_.store();
    if (store == nullptr || list == nullptr || index_ >= DERIVED_LIST_COUNT) return;
    if (list->count > LEVEL_LIST_INLINE) return;
    // Every table read since the slot was made came from this store.
    if (store_generation() != generation_ || current_store() != store) return;
    int state = kNone;
    if (!store->derived_state[index_].compare_exchange_strong(state, kWriting,
                                                              std::memory_order_acquire)) {
        return;  // kept already, or being kept by another thread
    }
    // Within its inline elements the record needs no memory to be made or filled.
    Level_List& slot = store->derived[index_];
    if (level_list_init(&slot) != STATUS_OK || level_list_append_all(list, &slot) != STATUS_OK) {
        level_list_release(&slot);
        store->derived_state[index_].store(kNone, std::memory_order_release);
        return;
    }
    slot.overall = list->overall;
    store->derived_state[index_].store(kKept, std::memory_order_release);
}

}  // namespace kelvra
