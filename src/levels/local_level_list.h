// A level list on the stack for a temporary that never leaves the function
// that makes it: no allocation while it keeps to its inline elements, and
// storage it grows into is freed with it.
#ifndef KELVRA_LEVELS_LOCAL_LEVEL_LIST_H
#define KELVRA_LEVELS_LOCAL_LEVEL_LIST_H

#include "levels/level_list.h"

namespace kelvra {

class Local_Level_List {
  public:
    Local_Level_List() : made_(level_list_init(&list_) == STATUS_OK) {}
    ~Local_Level_List() { level_list_release(&list_); }
    Local_Level_List(const Local_Level_List&) = delete;
    Local_Level_List& operator=(const Local_Level_List&) = delete;

    // The empty list made, or null when its storage could not be had.
    Level_List* get() { return made_ ? &list_ : nullptr; }
    const Level_List* get() const { return made_ ? &list_ : nullptr; }
    explicit operator bool() const { return made_; }

  private:
    Level_List list_;
    bool made_;
};

// Appends the elements of the ascending list `source` to the empty list
// `out`; STATUS_OUT_OF_MEMORY when `out` cannot grow to hold them.
inline Status level_list_append_all(const Level_List* source, Level_List* out) {
    for (std::uint32_t i = 0; i < level_list_count(source); ++i) {
        const Status s =
            level_list_set(out, source->elements[i].frequency, source->elements[i].level);
        if (s != STATUS_OK) return s;
    }
    return STATUS_OK;
}

}  // namespace kelvra

#endif
