/*
 * Keeps the cut-off frequencies as a sorted singly linked list and averages levels over the
 * channels they bound. Editing functions walk with a pointer to the link itself rather than to the
 * node, so the first node needs no special case. Rebuilding places the top cut-off first and then
 * sorts the lower ones in, while single additions must fall below a node that already exists.
 * Averaging relies on both the cut-offs and the levels being in ascending order, and passes over
 * each once.
 */
#include "levels/cutoff_list.h"

#include <cmath>

#include "levels/frequency_grids.h"

namespace kelvra {
namespace {

Cutoff_Node* node_new(std::uint16_t frequency) {
    Cutoff_Node* node = mem_new<Cutoff_Node>();
    if (node != nullptr) {
        node->frequency = frequency;
        node->next = nullptr;
    }
    return node;
}

// Leaves the head allocated and empty, so that cutoff_list_set_channels can fill the same list
// again. The next pointer is read before its node is deleted.
void release_nodes(Cutoff_List* list) {
    Cutoff_Node* node = list->first;
    while (node != nullptr) {
        Cutoff_Node* next = node->next;
        mem_delete(node);
        node = next;
    }
    list->first = nullptr;
}

// Links a node for `frequency` in ascending order wherever it falls; an
// existing frequency is left alone.
Status insert_sorted(Cutoff_List* list, std::uint16_t frequency) {
    Cutoff_Node** link = &list->first;
    while (*link != nullptr && (*link)->frequency < frequency) link = &(*link)->next;
    // Skipping an equal frequency keeps the order strictly ascending. Two cut-offs that round to
    // the same value would therefore give one node.
    if (*link != nullptr && (*link)->frequency == frequency) return STATUS_OK;
    Cutoff_Node* node = node_new(frequency);
    if (node == nullptr) return STATUS_OUT_OF_MEMORY;
    node->next = *link;
    *link = node;
    return STATUS_OK;
}

// Places the top of the range (the last one-third-octave frequency) into an
// empty list; false when there is no such frequency or no memory.
bool add_top(Cutoff_List* list) {
    const int count = kelvra::ONE_THIRD_OCTAVE_FREQUENCY_COUNT;
    if (count < 1) return false;
    list->first = node_new(kelvra::ONE_THIRD_OCTAVE_FREQUENCIES[count - 1]);
    return list->first != nullptr;
}

}  // namespace

Cutoff_List* cutoff_list_create() {
    Cutoff_List* list = mem_new<Cutoff_List>();
    if (list == nullptr) return nullptr;
    list->first = nullptr;
    add_top(list);
    return list;
}

Cutoff_List* cutoff_list_copy(const Cutoff_List* list) {
    if (list == nullptr) return nullptr;
    Cutoff_List_Ptr copy(mem_new<Cutoff_List>());
    if (!copy) return nullptr;
    // The chain must be valid from the start, because an early return below lets Cutoff_List_Ptr
    // free whatever has been linked. node_new ends each node with null, so a partial chain is
    // always terminated.
    copy->first = nullptr;
    Cutoff_Node** tail = &copy->first;
    for (const Cutoff_Node* node = list->first; node != nullptr; node = node->next) {
        *tail = node_new(node->frequency);
        if (*tail == nullptr) return nullptr;
        tail = &(*tail)->next;
    }
    return copy.release();
}

bool cutoff_list_copy_into(const Cutoff_List* list, Cutoff_List* out, Cutoff_Node* nodes,
                           std::uint32_t room) {
    if (out == nullptr) return false;
    out->first = nullptr;
    // Counting comes before any node is written, so a list that does not fit leaves `out` empty
    // instead of cut short.
    if (list == nullptr || cutoff_list_count(list) > room) return false;
    Cutoff_Node** tail = &out->first;
    std::uint32_t used = 0;
    for (const Cutoff_Node* node = list->first; node != nullptr; node = node->next) {
        // The copy points into `nodes`, so that array must outlive `out`.
        Cutoff_Node* copy = &nodes[used++];
        copy->frequency = node->frequency;
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
    return true;
}

void cutoff_list_free(Cutoff_List* list) {
    if (list == nullptr) return;
    release_nodes(list);
    mem_delete(list);
}

Status cutoff_list_set_channels(Cutoff_List* list, int channels) {
    if (list == nullptr) return STATUS_MISSING;
    const int count = kelvra::ONE_THIRD_OCTAVE_FREQUENCY_COUNT;
    // The count is checked before the old nodes are released, which is what leaves the list intact
    // on a bad count.
    if (channels < 1 || channels > count) return STATUS_CHANNELS;
    release_nodes(list);
    if (!add_top(list)) return STATUS_OUT_OF_MEMORY;
    if (channels == 1) return STATUS_OK;

    const double lo = std::log10(static_cast<double>(kelvra::ONE_THIRD_OCTAVE_FREQUENCIES[0]));
    const double hi =
        std::log10(static_cast<double>(kelvra::ONE_THIRD_OCTAVE_FREQUENCIES[count - 1]));
    // The step is an equal share of the log range, so neighbouring cut-offs have a constant ratio.
    // From 200 to 8000 Hz with 4 channels the ratio is about 2.515, giving 503, 1265, 3181 and the
    // top at 8000.
    const double step = (hi - lo) / channels;
    // The exponent advances by repeated addition, which fixes the exact
    // rounding of every cut-off.
    double x = lo + step;
    Status status = STATUS_OK;
    // Runs channels - 1 times, since the top cut-off is already in the list.
    for (int k = 1; k < channels; ++k) {
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): positive, and these cut-offs are fixed
        const auto frequency = static_cast<std::uint16_t>(std::pow(10.0, x) + 0.5);
        // A node that cannot be allocated is left out, and the shortage told.
        if (insert_sorted(list, frequency) != STATUS_OK) status = STATUS_OUT_OF_MEMORY;
        x += step;
    }
    return status;
}

Status cutoff_list_add(Cutoff_List* list, std::uint16_t frequency) {
    if (list == nullptr) return STATUS_MISSING;
    // The last node bounds what may be added, and an empty list has no bound. With cut-offs 1265
    // and 8000, adding 2000 goes between them and adding 9000 is refused.
    if (list->first == nullptr) return STATUS_NOT_POSSIBLE;
    Cutoff_Node** link = &list->first;
    while (*link != nullptr) {
        if ((*link)->frequency == frequency) return STATUS_OK;
        if ((*link)->frequency > frequency) {
            Cutoff_Node* node = node_new(frequency);
            if (node == nullptr) return STATUS_OUT_OF_MEMORY;
            node->next = *link;
            *link = node;
            return STATUS_OK;
        }
        link = &(*link)->next;
    }
    return STATUS_NOT_POSSIBLE;  // above the top of the range
}

// Removing a cut-off merges its channel into the next one up: without 503, the channel ending at
// 1265 starts at the bottom. Removing the last node lowers the bound that cutoff_list_add works
// against.
Status cutoff_list_remove(Cutoff_List* list, std::uint16_t frequency) {
    if (list == nullptr) return STATUS_MISSING;
    for (Cutoff_Node** link = &list->first; *link != nullptr; link = &(*link)->next) {
        if ((*link)->frequency != frequency) continue;
        Cutoff_Node* node = *link;
        *link = node->next;
        mem_delete(node);
        return STATUS_OK;
    }
    return STATUS_NOT_POSSIBLE;
}

// The position counts from 0, whereas cutoff_list_channel_of counts from 1, so a channel found
// there must be reduced by one before it is passed here.
Status cutoff_list_remove_channel(Cutoff_List* list, std::uint32_t position) {
    if (list == nullptr) return STATUS_MISSING;
    Cutoff_Node** link = &list->first;
    for (std::uint32_t i = 0; i < position && *link != nullptr; ++i) link = &(*link)->next;
    if (*link == nullptr) return STATUS_NOT_POSSIBLE;
    Cutoff_Node* node = *link;
    *link = node->next;
    mem_delete(node);
    return STATUS_OK;
}

Status cutoff_list_channel_of(const Cutoff_List* list, std::uint16_t frequency,
                              std::uint32_t* channel) {
    if (list == nullptr) return STATUS_MISSING;
    std::uint32_t position = 1;
    for (const Cutoff_Node* node = list->first; node != nullptr; node = node->next, ++position) {
        // The cut-off itself belongs to its channel. With 503, 1265 and 8000, a frequency of 1265
        // gives channel 2 and 1266 gives channel 3.
        if (node->frequency >= frequency) {
            if (channel != nullptr) *channel = position;
            return STATUS_OK;
        }
    }
    if (channel != nullptr) *channel = 0;
    return STATUS_NOT_POSSIBLE;
}

std::uint16_t cutoff_list_at(const Cutoff_List* list, std::uint32_t position) {
    if (list == nullptr) return 0;
    const Cutoff_Node* node = list->first;
    for (std::uint32_t i = 0; i < position && node != nullptr; ++i) node = node->next;
    return node != nullptr ? node->frequency : 0;
}

std::uint32_t cutoff_list_count(const Cutoff_List* list) {
    if (list == nullptr) return 0;
    std::uint32_t count = 0;
    for (const Cutoff_Node* node = list->first; node != nullptr; node = node->next) ++count;
    return count;
}

namespace {

// Stores `mean` at the frequencies of elements [from, to) of `levels`.
bool store_mean(Level_List* result, const Level_List* levels, std::uint32_t from, std::uint32_t to,
                double mean) {
    for (std::uint32_t i = from; i < to; ++i) {
        if (level_list_set(result, levels->elements[i].frequency, mean) != STATUS_OK) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool cutoff_list_average_levels_into(const Level_List* levels, const Cutoff_List* cutoffs,
                                     Level_List* out) {
    if (levels == nullptr || cutoffs == nullptr || out == nullptr) return false;
    const std::uint32_t count = level_list_count(levels);

    // Positions start at 1, so 0 never matches and the first element in range always opens a
    // group.
    std::uint32_t current = 0;  // no channel yet
    std::uint32_t group_first = 0;
    std::uint32_t n = 0;
    double sum = 0.0;
    // The levels ascend, so the channel of each (the first cut-off at or
    // above it, as cutoff_list_channel_of finds it) is found walking on.
    const Cutoff_Node* node = cutoffs->first;
    std::uint32_t position = 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t f = levels->elements[i].frequency;
        while (node != nullptr && node->frequency < f) {
            node = node->next;
            ++position;
        }
        // Elements above the top of the range belong to no channel: they add
        // nothing and do not end the group.
        if (node == nullptr) continue;
        const std::uint32_t channel = position;
        if (channel == current) {
            sum += levels->elements[i].level;
            ++n;
            continue;
        }
        // A change of channel closes the group before it. With cut-offs 503 and 8000 and levels
        // 60, 70 and 80 at 250, 500 and 1000 Hz, reaching 1000 stores 65 at the first two, and 80
        // is stored after the loop.
        if (n > 0 && !store_mean(out, levels, group_first, i, sum / n)) return false;
        group_first = i;
        sum = levels->elements[i].level;
        n = 1;
        current = channel;
    }
    // The last group has no following channel to close it. Its range runs to the end of the
    // levels, so elements above the top cut-off take this mean without having counted in it. With
    // no element in range, `out` stays empty and the result is still true.
    return n == 0 || store_mean(out, levels, group_first, count, sum / n);
}

Level_List* cutoff_list_average_levels(const Level_List* levels, const Cutoff_List* cutoffs) {
    if (levels == nullptr || cutoffs == nullptr) return nullptr;
    Level_List_Ptr result(level_list_create());
    // On failure the owner frees the partly filled list, so the caller gets either a finished list
    // or null.
    if (!result || !cutoff_list_average_levels_into(levels, cutoffs, result.get())) return nullptr;
    return result.release();
}

}  // namespace kelvra
