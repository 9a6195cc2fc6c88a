// Lists the rooms above the store work out from the library's tables alone
// (the normal threshold and UCL in the sound field): the store keeps each at
// its first use, so later fittings copy it instead of working it out again.
#ifndef KELVRA_STORE_DERIVED_LISTS_H
#define KELVRA_STORE_DERIVED_LISTS_H

#include <cstddef>
#include <cstdint>

#include "levels/level_list.h"
#include "store/data_location.h"

namespace kelvra {

// A list that depends on the tables only. Its slot keeps it, taken from the
// store that was current for the whole of its working out.
class Derived_Slot {
  public:
    explicit Derived_Slot(Derived_List which) noexcept;
    Derived_Slot(const Derived_Slot&) = delete;
    Derived_Slot& operator=(const Derived_Slot&) = delete;

    // The kept list (read-only, valid while the slot lives), or null when
    // none is kept yet or no store is current.
    const Level_List* kept() const noexcept;
    // Keeps a copy of `list`, worked out since the slot was made, unless a
    // load happened meanwhile (the list may then mix two stores' tables) or
    // the list does not fit in a record of the grid's size. Takes no memory.
    void keep(const Level_List* list) noexcept;

  private:
    std::uint64_t generation_;  // before the read: a load after it changes it
    Store_Read read_;
    std::size_t index_;
};

}  // namespace kelvra

#endif
