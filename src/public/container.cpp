// Container: the public ordered set of elements over one engine level list.
// A list that could not be created (memory exhausted) is held as null and
// behaves as an empty one: lookups find nothing and inserts store nothing.
#include <tarvik/exceptions.h>
#include <tarvik/levels.h>

#include <cmath>
#include <cstddef>
#include <new>

#include "levels/level_list.h"

namespace Tarvik {

// operator[] hands out the engine's element records as public elements.
static_assert(sizeof(element) == sizeof(kelvra::Element), "element layout");
static_assert(offsetof(element, frequency) == offsetof(kelvra::Element, frequency),
              "element frequency offset");
static_assert(offsetof(element, level) == offsetof(kelvra::Element, level), "element level offset");

namespace {

kelvra::Level_List* levels(void* p) { return static_cast<kelvra::Level_List*>(p); }

}  // namespace

Container::Container() : m_list(kelvra::level_list_create()) {}

Container::Container(const element* elements, int count) : m_list(kelvra::level_list_create()) {
    if (elements == nullptr) return;
    for (int i = 0; i < count; ++i) {
        if (elements[i].level == CONTAINER_NO_LEVEL) {
            kelvra::level_list_erase(levels(m_list), elements[i].frequency);
        } else if (kelvra::level_list_set(levels(m_list), elements[i].frequency,
                                          elements[i].level) != kelvra::STATUS_OK) {
            // Memory ran out: all of the caller's levels or none of them.
            kelvra::level_list_clear(levels(m_list));
            return;
        }
    }
}

Container::Container(const Container& other)
    : m_list(kelvra::level_list_copy(levels(other.m_list))) {}

Container::~Container() { kelvra::level_list_free(levels(m_list)); }

Container& Container::operator=(const Container& other) {
    if (this == &other) return *this;
    if (other.m_list == nullptr) {  // a source without a list holds nothing
        kelvra::level_list_clear(levels(m_list));
        return *this;
    }
    kelvra::Level_List* copy = kelvra::level_list_copy(levels(other.m_list));
    if (copy == nullptr) return *this;  // out of memory: unchanged
    kelvra::level_list_free(levels(m_list));
    m_list = copy;
    return *this;
}

const element& Container::operator[](int index) const {
    if (index < 0 || index >= size()) {
        throw Exception::io(Exception::io::MISSING_USER_DATA, nullptr);
    }
    const kelvra::Element* e = levels(m_list)->elements + index;
    return *reinterpret_cast<const element*>(e);
}

void Container::clear() { kelvra::level_list_clear(levels(m_list)); }

bool Container::empty() const { return size() == 0; }

void Container::erase(unsigned short frequency) {
    kelvra::level_list_erase(levels(m_list), frequency);
}

void Container::get_surrounding_elements(unsigned short frequency, element& lower,
                                         element& upper) const {
    lower = element{0, CONTAINER_NO_LEVEL};
    upper = element{0, CONTAINER_NO_LEVEL};
    const kelvra::Level_List* list = levels(m_list);
    const std::uint32_t count = kelvra::level_list_count(list);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (list->elements[i].frequency != frequency) continue;
        if (i > 0) lower = element{list->elements[i - 1].frequency, list->elements[i - 1].level};
        if (i + 1 < count) {
            upper = element{list->elements[i + 1].frequency, list->elements[i + 1].level};
        }
        return;
    }
}

bool Container::has_level(unsigned short frequency) const {
    return kelvra::level_list_has(levels(m_list), frequency);
}

void Container::insert(const element& e) { insert(e.frequency, e.level); }

void Container::insert(unsigned short frequency, double level) {
    if (level == CONTAINER_NO_LEVEL) {
        erase(frequency);
        return;
    }
    // A container built while memory was exhausted has no list yet: make it
    // now, so the container does not drop every later insert. A failure to
    // store (still no list, or no memory to grow) leaves it unchanged.
    if (m_list == nullptr) m_list = kelvra::level_list_create();
    kelvra::level_list_set(levels(m_list), frequency, level);
}

double Container::level(unsigned short frequency) const {
    double value = CONTAINER_NO_LEVEL;
    if (kelvra::level_list_get(levels(m_list), frequency, &value) != kelvra::STATUS_OK) {
        return CONTAINER_NO_LEVEL;
    }
    return value;
}

double Container::overall_level() const {
    double value = 0.0;
    if (kelvra::level_list_overall(levels(m_list), &value) != kelvra::STATUS_OK) {
        return CONTAINER_NO_LEVEL;
    }
    return value;
}

int Container::size() const { return static_cast<int>(kelvra::level_list_count(levels(m_list))); }

void* Container::get_object() { return size() == 0 ? nullptr : m_list; }

const void* Container::get_object() const { return size() == 0 ? nullptr : m_list; }

Container* Container::copy() const { return new (std::nothrow) Container(*this); }

double Container::interpolate(unsigned short frequency, const element& a, const element& b) {
    if (b.level == CONTAINER_NO_LEVEL) return a.level;
    if (a.level == CONTAINER_NO_LEVEL) return b.level;
    const double lf1 = std::log10(static_cast<double>(a.frequency));
    const double slope = (b.level - a.level) / (std::log10(static_cast<double>(b.frequency)) - lf1);
    return slope * (std::log10(static_cast<double>(frequency)) - lf1) + a.level;
}

}  // namespace Tarvik
