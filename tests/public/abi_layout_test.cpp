// The public classes keep a fixed virtual-table order and member layout, so
// that applications built against one release keep working with the next.
// Checked through the Itanium C++ ABI, where a pointer to a virtual member
// function holds 1 + the byte offset of its virtual-table entry, and a
// virtual destructor takes two entries.
#include <gtest/gtest.h>
#include <tarvik/channel_array.h>
#include <tarvik/exceptions.h>
#include <tarvik/levels.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && !defined(_WIN32)

using namespace Tarvik;

namespace {

template <class F>
long entry(F member) {
    static_assert(sizeof(F) == 2 * sizeof(void*), "Itanium member pointer");
    std::uintptr_t ptr = 0;
    std::memcpy(&ptr, &member, sizeof ptr);
    if ((ptr & 1) == 0) return -1;  // not virtual
    return static_cast<long>((ptr - 1) / sizeof(void*));
}

struct DataProbe : DataContainer {
    static long set_overall_entry() { return entry(&DataProbe::set_overall_level); }
    std::ptrdiff_t offset(const void* member) const {
        return static_cast<const char*>(member) - reinterpret_cast<const char*>(this);
    }
    std::ptrdiff_t list_offset() const { return offset(&m_list); }
    std::ptrdiff_t overall_offset() const { return offset(&m_overallLevel); }
    std::ptrdiff_t unit_offset() const { return offset(&m_unit); }
};

}  // namespace

TEST(AbiLayout, ContainerSlots) {
    // Slot 0 is the destructor (entries 0 and 1); slot k >= 1 is entry k + 1.
    const long slots[] = {
        entry(static_cast<Container& (Container::*)(const Container&)>(&Container::operator=)),
        entry(&Container::operator[]),
        entry(&Container::clear),
        entry(&Container::empty),
        entry(&Container::erase),
        entry(&Container::get_surrounding_elements),
        entry(&Container::has_level),
        entry(static_cast<void (Container::*)(const element&)>(&Container::insert)),
        entry(static_cast<void (Container::*)(unsigned short, double)>(&Container::insert)),
        entry(&Container::level),
        entry(&Container::overall_level),
        entry(&Container::size),
        entry(static_cast<void* (Container::*)()>(&Container::get_object)),
        entry(static_cast<const void* (Container::*)() const>(&Container::get_object)),
        entry(static_cast<DataContainer& (DataContainer::*)(const DataContainer&)>(
            &DataContainer::operator=)),
        entry(&DataContainer::get_unit),
        entry(&DataContainer::set_unit),
        DataProbe::set_overall_entry(),
    };
    for (long slot = 1; slot <= 18; ++slot) EXPECT_EQ(slots[slot - 1], slot + 1) << slot;
    // The overrides stay in their base slots.
    EXPECT_EQ(entry(&DataContainer::clear), 4);
    EXPECT_EQ(entry(&DataContainer::overall_level), 12);
}

TEST(AbiLayout, ChannelArrayAndExceptionSlots) {
    EXPECT_EQ(entry(static_cast<void* (Channel_Array::*)()>(&Channel_Array::get_object)), 0);
    EXPECT_EQ(
        entry(static_cast<const void* (Channel_Array::*)() const>(&Channel_Array::get_object)), 1);
    EXPECT_EQ(entry(&Exception::io::what), 2);
    EXPECT_EQ(entry(&Exception::Internal::what), 2);
}

TEST(AbiLayout, MemberLayout) {
    const DataProbe probe;
    EXPECT_EQ(probe.list_offset(), static_cast<std::ptrdiff_t>(sizeof(void*)));
    EXPECT_EQ(probe.overall_offset(), static_cast<std::ptrdiff_t>(2 * sizeof(void*)));
    EXPECT_EQ(probe.unit_offset(), static_cast<std::ptrdiff_t>(2 * sizeof(void*) + 8));
    EXPECT_EQ(sizeof(Container), 2 * sizeof(void*));
    EXPECT_EQ(sizeof(Channel_Array), 2 * sizeof(void*));
    EXPECT_EQ(sizeof(Exception::io), sizeof(void*) + 1024 + 8);
    EXPECT_EQ(sizeof(Exception::Internal), sizeof(void*) + 256 + 8);
    EXPECT_EQ(sizeof(element), 16u);
    EXPECT_EQ(offsetof(element, level), 8u);
}

#endif
