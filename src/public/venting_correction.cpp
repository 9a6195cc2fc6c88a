// The public vent: a DataContainer of correction levels (unit reSPL) with the
// vent size; standard sizes take their correction from the data tables.
#include <tarvik/venting_correction.h>

#include <new>

#include "hearing_aid/vent_record.h"
#include "levels/level_list.h"

namespace Tarvik {
namespace {

bool selects_vent(Venting_Correction::STD_Venting_Size size) {
    return size >= Venting_Correction::VENT_1MM && size <= Venting_Correction::VENT_OPEN;
}

}  // namespace

Venting_Correction::Venting_Correction() : DataContainer(reSPL), vent_size(VENT_NONE) {}

Venting_Correction::Venting_Correction(STD_Venting_Size size)
    : DataContainer(reSPL), vent_size(VENT_NONE) {
    Venting_Correction::set_vent_size(size);
}

Venting_Correction::Venting_Correction(const element* levels, int count, STD_Venting_Size size)
    : DataContainer(levels, count, reSPL), vent_size(size) {
    if (!selects_vent(size)) return;
    kelvra::Vent_Record_Ptr record(kelvra::vent_record_create(kelvra::vent_size_tag(size)));
    if (!record) return;
    // The caller's levels stand in for the table, also for the standard
    // sizes; when they cannot be taken over (or the correction cannot be
    // derived from them) the object keeps them as given, never the table.
    const auto* given = static_cast<const kelvra::Level_List*>(m_list);
    if (kelvra::level_list_count(given) == 0 ||
        kelvra::vent_record_set_correction(record.get(), given) != kelvra::STATUS_OK) {
        return;
    }
    kelvra::Level_List_Ptr list(kelvra::vent_correction_list(record.get()));
    if (!list) return;
    kelvra::level_list_free(static_cast<kelvra::Level_List*>(m_list));
    m_list = list.release();
}

Venting_Correction::Venting_Correction(const Venting_Correction& other)
    : DataContainer(other), vent_size(other.vent_size) {}

Venting_Correction::~Venting_Correction() = default;

Venting_Correction& Venting_Correction::operator=(const Venting_Correction& other) {
    if (this == &other) return *this;
    DataContainer::operator=(other);
    vent_size = other.vent_size;
    return *this;
}

double Venting_Correction::level(unsigned short frequency) const {
    return DataContainer::level(frequency);
}

void Venting_Correction::set_vent_size(STD_Venting_Size size) {
    vent_size = size;
    if (!selects_vent(size)) return;
    kelvra::Vent_Record_Ptr record(kelvra::vent_record_create(kelvra::vent_size_tag(size)));
    kelvra::Level_List_Ptr list(kelvra::vent_correction_list(record.get()));
    if (!list) return;
    clear();
    for (std::uint32_t i = 0; i < list->count; ++i) {
        insert(list->elements[i].frequency, list->elements[i].level);
    }
}

Venting_Correction::STD_Venting_Size Venting_Correction::get_vent_size() const { return vent_size; }

Venting_Correction* Venting_Correction::copy() const {
    return new (std::nothrow) Venting_Correction(*this);
}

}  // namespace Tarvik
