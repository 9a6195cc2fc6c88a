// The engine's channel layout: a singly linked list of cut-off frequencies in
// strictly ascending order, one node per channel. Channel i covers the
// frequencies above cut-off i - 1 up to and including cut-off i.
#ifndef KELVRA_LEVELS_CUTOFF_LIST_H
#define KELVRA_LEVELS_CUTOFF_LIST_H

#include <cstdint>

#include "levels/level_list.h"
#include "runtime/memory.h"
#include "runtime/status.h"

namespace kelvra {

struct Cutoff_Node {
    std::uint16_t frequency;
    Cutoff_Node* next;
};

struct Cutoff_List {
    Cutoff_Node* first;  // owned chain; null when the list is empty
};

// One node at the top of the range (8000 Hz); the list is empty when that
// node cannot be allocated, null when the head cannot.
Cutoff_List* cutoff_list_create();
Cutoff_List* cutoff_list_copy(const Cutoff_List* list);
// A copy of `list` in storage of the caller's: `out` linked through
// `nodes`, which has room for `room` nodes (the copy is never freed with
// cutoff_list_free); false, with `out` empty, when the list has more nodes.
bool cutoff_list_copy_into(const Cutoff_List* list, Cutoff_List* out, Cutoff_Node* nodes,
                           std::uint32_t room);
void cutoff_list_free(Cutoff_List* list);

// Rebuilds the list for `channels` cut-offs spaced evenly on a log scale
// between 200 and 8000 Hz. STATUS_MISSING for null, STATUS_CHANNELS for a
// count outside 1..17 (list unchanged), STATUS_OUT_OF_MEMORY when a node
// cannot be allocated (the top one: list left empty; another: left out).
Status cutoff_list_set_channels(Cutoff_List* list, int channels);
// STATUS_OK when inserted or already present; STATUS_NOT_POSSIBLE for an
// empty list or a frequency above the top; STATUS_OUT_OF_MEMORY when the node
// cannot be allocated; STATUS_MISSING for null.
Status cutoff_list_add(Cutoff_List* list, std::uint16_t frequency);
// STATUS_NOT_POSSIBLE for an empty list or an absent frequency;
// STATUS_MISSING for null.
Status cutoff_list_remove(Cutoff_List* list, std::uint16_t frequency);
// Removes the node at the 0-based position; STATUS_NOT_POSSIBLE beyond the
// last node; STATUS_MISSING for null.
Status cutoff_list_remove_channel(Cutoff_List* list, std::uint32_t position);
// The 1-based position of the first cut-off >= frequency; STATUS_NOT_POSSIBLE
// with channel 0 when there is none; STATUS_MISSING for null.
Status cutoff_list_channel_of(const Cutoff_List* list, std::uint16_t frequency,
                              std::uint32_t* channel);
// The cut-off at the 0-based position; 0 beyond the last node or for null.
std::uint16_t cutoff_list_at(const Cutoff_List* list, std::uint32_t position);
std::uint32_t cutoff_list_count(const Cutoff_List* list);

// A new list with every level replaced by the mean level of its channel;
// null when either input is null or memory runs out. Inputs are unchanged.
Level_List* cutoff_list_average_levels(const Level_List* levels, const Cutoff_List* cutoffs);
// The same into `out`, an empty list of the caller's; false where the
// inputs are null or `out` cannot grow (it may then be filled in part).
bool cutoff_list_average_levels_into(const Level_List* levels, const Cutoff_List* cutoffs,
                                     Level_List* out);

using Cutoff_List_Ptr = Owned<Cutoff_List, cutoff_list_free>;

}  // namespace kelvra

#endif
