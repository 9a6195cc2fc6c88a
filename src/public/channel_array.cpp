// Channel_Array: the public face of the engine's cut-off list. A list that
// could not be created (memory exhausted) is held as null and behaves as an
// empty one.
#include <tarvik/channel_array.h>
#include <tarvik/exceptions.h>
#include <tarvik/levels.h>

#include "levels/cutoff_list.h"

namespace Tarvik {
namespace {

kelvra::Cutoff_List* cutoffs(void* p) { return static_cast<kelvra::Cutoff_List*>(p); }

[[noreturn]] void throw_bound_limits() {
    throw Exception::io(Exception::io::CHANNEL_ARRAY_BOUND_LIMITS, nullptr);
}

}  // namespace

Channel_Array::Channel_Array(int channels) : m_cutoffs(nullptr) {
    // A layout that memory did not allow gives an empty array (no channel
    // layout), not the single channel a list is created with; a count out of
    // range keeps that single channel.
    kelvra::Cutoff_List_Ptr list(kelvra::cutoff_list_create());
    if (!list || kelvra::cutoff_list_count(list.get()) == 0) return;
    if (channels >= 1 && channels <= NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES &&
        kelvra::cutoff_list_set_channels(list.get(), channels) != kelvra::STATUS_OK) {
        return;
    }
    m_cutoffs = list.release();
}

Channel_Array::Channel_Array(const Channel_Array& other)
    : m_cutoffs(kelvra::cutoff_list_copy(cutoffs(other.m_cutoffs))) {}

Channel_Array::~Channel_Array() { kelvra::cutoff_list_free(cutoffs(m_cutoffs)); }

Channel_Array& Channel_Array::operator=(const Channel_Array& other) {
    if (this == &other) return *this;
    kelvra::Cutoff_List* copy = kelvra::cutoff_list_copy(cutoffs(other.m_cutoffs));
    // Out of memory: keep the current cut-offs. A source without a list is
    // empty, and so becomes this one.
    if (copy == nullptr && other.m_cutoffs != nullptr) return *this;
    kelvra::cutoff_list_free(cutoffs(m_cutoffs));
    m_cutoffs = copy;
    return *this;
}

void Channel_Array::set_number_of_channels(int channels) {
    if (channels < 1 || channels > NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES) return;
    // The new layout is built aside, so a shortage (STATUS_OUT_OF_MEMORY, also
    // for a single cut-off left out) leaves the array as it was.
    kelvra::Cutoff_List_Ptr next(kelvra::cutoff_list_create());
    if (!next || kelvra::cutoff_list_set_channels(next.get(), channels) != kelvra::STATUS_OK) {
        return;
    }
    kelvra::cutoff_list_free(cutoffs(m_cutoffs));
    m_cutoffs = next.release();
}

void Channel_Array::add_cutoff_frequency(unsigned short frequency) {
    kelvra::cutoff_list_add(cutoffs(m_cutoffs), frequency);
}

void Channel_Array::add_crossover_frequency(unsigned short frequency) {
    add_cutoff_frequency(frequency);
}

void Channel_Array::remove_cutoff_frequency(unsigned short frequency) {
    kelvra::cutoff_list_remove(cutoffs(m_cutoffs), frequency);
}

void Channel_Array::remove_channel(int channel) {
    if (channel < 1 || channel > size()) return;
    kelvra::cutoff_list_remove_channel(cutoffs(m_cutoffs), static_cast<std::uint32_t>(channel - 1));
}

int Channel_Array::get_channel(unsigned short frequency) const {
    std::uint32_t channel = 0;
    if (kelvra::cutoff_list_channel_of(cutoffs(m_cutoffs), frequency, &channel) !=
        kelvra::STATUS_OK) {
        throw_bound_limits();
    }
    return static_cast<int>(channel);
}

unsigned short Channel_Array::operator[](int channel) const {
    if (channel < 1 || channel > size()) throw_bound_limits();
    return kelvra::cutoff_list_at(cutoffs(m_cutoffs), static_cast<std::uint32_t>(channel - 1));
}

int Channel_Array::size() const {
    return static_cast<int>(kelvra::cutoff_list_count(cutoffs(m_cutoffs)));
}

void* Channel_Array::get_object() { return size() == 0 ? nullptr : m_cutoffs; }

const void* Channel_Array::get_object() const { return size() == 0 ? nullptr : m_cutoffs; }

}  // namespace Tarvik
