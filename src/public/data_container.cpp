// DataContainer: a Container with a unit and an optional explicit overall
// level, which stands for the whole level set when there are no elements.
#include <tarvik/levels.h>

#include <new>

#include "levels/level_list.h"

namespace Tarvik {
namespace {

bool is_set(double level) { return !(level == CONTAINER_NO_LEVEL); }  // NaN counts as set

}  // namespace

DataContainer::DataContainer(Units unit) : m_overallLevel(CONTAINER_NO_LEVEL), m_unit(unit) {}

DataContainer::DataContainer(double overall, Units unit) : m_overallLevel(overall), m_unit(unit) {}

DataContainer::DataContainer(const element* elements, int count, Units unit)
    : Container(elements, count), m_overallLevel(CONTAINER_NO_LEVEL), m_unit(unit) {}

DataContainer::DataContainer(const DataContainer& other)
    : Container(other), m_overallLevel(other.m_overallLevel), m_unit(other.m_unit) {}

DataContainer::~DataContainer() = default;

DataContainer& DataContainer::operator=(const DataContainer& other) {
    if (this == &other) return *this;
    Container& self = *this;
    self = static_cast<const Container&>(other);  // the elements, through the virtual slot
    // When the elements could not be copied the container kept its own; it
    // then keeps its unit and overall level too, rather than a mixture.
    if (!kelvra::level_list_same(static_cast<const kelvra::Level_List*>(m_list),
                                 static_cast<const kelvra::Level_List*>(other.m_list))) {
        return *this;
    }
    m_unit = other.m_unit;
    m_overallLevel = other.m_overallLevel;
    return *this;
}

void DataContainer::clear() {
    Container::clear();
    m_overallLevel = CONTAINER_NO_LEVEL;
}

bool DataContainer::has_level(unsigned short frequency) const {
    return Container::has_level(frequency) || is_set(m_overallLevel);
}

double DataContainer::level(unsigned short frequency) const {
    if (size() == 0) return m_overallLevel;
    return Container::level(frequency);
}

double DataContainer::overall_level() const {
    if (is_set(m_overallLevel)) return m_overallLevel;
    return Container::overall_level();
}

DataContainer::Units DataContainer::get_unit() const { return m_unit; }

void DataContainer::set_unit(Units unit) { m_unit = unit; }

void DataContainer::set_overall_level(double level) { m_overallLevel = level; }

DataContainer* DataContainer::copy() const { return new (std::nothrow) DataContainer(*this); }

}  // namespace Tarvik
