// The public test signal. The container's own levels and the engine record's
// levels are kept equal after every operation; when memory runs out an
// operation leaves both as they were, or, where that cannot be had, leaves
// both without levels.
#include <tarvik/input_signal.h>

#include <cstring>
#include <new>

#include "public/facade.h"
#include "signals/signal_record.h"

using kelvra::Level_List;
using kelvra::Level_List_Ptr;
using kelvra::Signal_Record;
using kelvra::Unit_Level_List_Ptr;

namespace Tarvik {
namespace {

Signal_Record* as_record(void* p) { return static_cast<Signal_Record*>(p); }

// Bit for bit, so that -0 and 0 differ and a NaN equals itself.
// NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
bool same_level(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Same frequencies and bitwise the same levels; none counts as empty.
bool levels_equal(const Level_List* a, const Level_List* b) {
    const std::uint32_t n = kelvra::level_list_count(a);
    if (n != kelvra::level_list_count(b)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (a->elements[i].frequency != b->elements[i].frequency) return false;
        if (!same_level(a->elements[i].level, b->elements[i].level)) return false;
    }
    return true;
}

// Hands `levels` (owned, may be none) to the record with its power-sum
// overall level; an empty list leaves the record without levels.
void replace_record_levels(Signal_Record* record, Level_List* levels) {
    Level_List_Ptr owned(levels);
    kelvra::signal_record_drop_levels(record);
    record->overall = kelvra::ENGINE_NO_LEVEL;
    if (kelvra::level_list_count(owned.get()) == 0) return;
    double overall = kelvra::ENGINE_NO_LEVEL;
    if (kelvra::level_list_overall(owned.get(), &overall) == kelvra::STATUS_OK) {
        record->overall = overall;
    }
    kelvra::signal_record_take_levels(record, owned.release());
}

// Writes `levels` into `out` as clearing it, setting the unit and inserting
// each level would.
void write_levels(DataContainer* out, DataContainer::Units unit, const Level_List* levels) {
    if (kelvra::insert_in_place(levels, out)) {
        out->set_unit(unit);
        return;
    }
    out->clear();
    out->set_unit(unit);
    for (std::uint32_t i = 0; i < kelvra::level_list_count(levels); ++i) {
        out->insert(levels->elements[i].frequency, levels->elements[i].level);
    }
}

double level_at(const Level_List* levels, unsigned short frequency) {
    double level = 0.0;
    if (levels == nullptr ||
        kelvra::level_list_get(levels, frequency, &level) != kelvra::STATUS_OK) {
        return CONTAINER_NO_LEVEL;
    }
    return level;
}

}  // namespace

// Private helpers reached through these free functions so the public header
// stays free of engine types.
struct Input_Signal_Access {
    static Level_List* list(Input_Signal& s) { return static_cast<Level_List*>(s.m_list); }
    // The container's own list, made now when the object was built while
    // memory was exhausted (so later inserts are not dropped for good).
    static Level_List* made_list(Input_Signal& s) {
        if (s.m_list == nullptr) s.m_list = kelvra::level_list_create();
        return list(s);
    }
    static const Level_List* list(const Input_Signal& s) {
        return static_cast<const Level_List*>(s.m_list);
    }

    // The record, made anew with the object's type when it is missing.
    static Signal_Record* record(Input_Signal& s) {
        if (s.m_record == nullptr) {
            s.m_record = kelvra::signal_record_create(
                kelvra::signal_type_tag(static_cast<std::uint32_t>(s.m_signalType)));
        }
        return as_record(s.m_record);
    }

    // Fills the container with the record's levels (the constructors from a
    // level). On failure neither keeps levels; the record keeps its overall.
    static void container_from_record(Input_Signal& s) {
        Signal_Record* rec = as_record(s.m_record);
        Level_List* own = list(s);
        if (rec == nullptr || rec->levels == nullptr) return;
        for (std::uint32_t i = 0; i < rec->levels->count; ++i) {
            const kelvra::Element& e = rec->levels->elements[i];
            if (kelvra::level_list_set(own, e.frequency, e.level) != kelvra::STATUS_OK) {
                kelvra::level_list_clear(own);
                kelvra::signal_record_drop_levels(rec);
                return;
            }
        }
    }

    // Makes the record follow the container's levels unless they already
    // agree. When that is impossible the container is emptied.
    static void restore_invariant(Input_Signal& s) {
        Signal_Record* rec = record(s);
        Level_List* own = list(s);
        if (rec == nullptr) {
            kelvra::level_list_clear(own);
            return;
        }
        if (levels_equal(own, rec->levels)) return;
        if (kelvra::level_list_count(own) == 0) {
            replace_record_levels(rec, nullptr);
            return;
        }
        if (kelvra::signal_record_set_levels(rec, own) != kelvra::STATUS_OK) {
            kelvra::level_list_clear(own);
        }
    }
};

using Access = Input_Signal_Access;

Input_Signal::Input_Signal(Verification_Signal type)
    : DataContainer(SF), m_signalType(type), m_record(nullptr) {
    Access::restore_invariant(*this);
}

Input_Signal::Input_Signal(unsigned short age, double level, Verification_Signal type)
    : DataContainer(level, SF), m_signalType(type), m_record(nullptr) {
    Signal_Record* rec = Access::record(*this);
    if (rec == nullptr) return;
    kelvra::signal_record_set_overall(rec, age, level);
    Access::container_from_record(*this);
}

Input_Signal::Input_Signal(unsigned short age, Signal_Level level, Verification_Signal type)
    : DataContainer(static_cast<double>(level), SF), m_signalType(type), m_record(nullptr) {
    Signal_Record* rec = Access::record(*this);
    if (rec == nullptr) return;
    kelvra::signal_record_load_speech(rec, age,
                                      kelvra::speech_level_tag(static_cast<std::uint32_t>(level)));
    Access::container_from_record(*this);
}

Input_Signal::Input_Signal(const element* elements, int count, Verification_Signal type)
    : DataContainer(elements, count, SF), m_signalType(type), m_record(nullptr) {
    Access::restore_invariant(*this);
}

Input_Signal::Input_Signal(const Input_Signal& other)
    : DataContainer(other),
      m_signalType(other.m_signalType),
      m_record(kelvra::signal_record_copy(as_record(other.m_record))) {
    Access::restore_invariant(*this);
}

Input_Signal::~Input_Signal() { kelvra::signal_record_free(as_record(m_record)); }

Input_Signal& Input_Signal::operator=(const Input_Signal& other) {
    if (this == &other) return *this;
    Signal_Record* copy = nullptr;
    if (other.m_record != nullptr) {
        copy = kelvra::signal_record_copy(as_record(other.m_record));
        if (copy == nullptr) return *this;  // out of memory: unchanged
    }
    DataContainer::operator=(other);
    if (!levels_equal(Access::list(*this), Access::list(other))) {
        // The levels could not be copied: the object stays as it was, not
        // the source's type and overall level over its own old bands.
        kelvra::signal_record_free(copy);
        return *this;
    }
    m_signalType = other.m_signalType;
    kelvra::signal_record_free(as_record(m_record));
    m_record = copy;
    Access::restore_invariant(*this);
    return *this;
}

Container& Input_Signal::operator=(const Container& other) {
    if (this == &other) return *this;
    Signal_Record* rec = Access::record(*this);
    if (rec == nullptr) return *this;
    // The source's own list, read without its (possibly overridden) slots.
    const Level_List* source = static_cast<const Level_List*>(other.Container::get_object());
    Level_List_Ptr next(source != nullptr ? kelvra::level_list_copy(source) : nullptr);
    if (source != nullptr && !next) return *this;
    Container::operator=(other);
    if (!levels_equal(Access::list(*this), next.get())) {
        // The element copy failed and left the container as it was.
        Access::restore_invariant(*this);
        return *this;
    }
    replace_record_levels(rec, next.release());
    return *this;
}

DataContainer& Input_Signal::operator=(const DataContainer& other) {
    if (this == &other) return *this;
    if (const Input_Signal* signal = dynamic_cast<const Input_Signal*>(&other)) {
        return operator=(*signal);
    }
    DataContainer::operator=(other);  // the elements go through the slot above
    Access::restore_invariant(*this);
    return *this;
}

void Input_Signal::clear() {
    DataContainer::clear();
    // Emptying the record in place equals a fresh record of the same type
    // and cannot fail.
    Signal_Record* rec = Access::record(*this);
    if (rec != nullptr) replace_record_levels(rec, nullptr);
}

void Input_Signal::insert(unsigned short frequency, double level) {
    if (level == CONTAINER_NO_LEVEL) {
        erase(frequency);
        return;
    }
    Signal_Record* rec = Access::record(*this);
    Level_List* own = Access::made_list(*this);
    if (rec == nullptr || own == nullptr) return;
    // Build the record's new levels first, so a failure changes nothing.
    Level_List_Ptr next(kelvra::level_list_copy(own));
    if (!next || kelvra::level_list_set(next.get(), frequency, level) != kelvra::STATUS_OK) return;
    if (kelvra::level_list_set(own, frequency, level) != kelvra::STATUS_OK) return;
    replace_record_levels(rec, next.release());
}

void Input_Signal::erase(unsigned short frequency) {
    Signal_Record* rec = Access::record(*this);
    Level_List* own = Access::list(*this);
    if (rec == nullptr || own == nullptr) return;
    Level_List_Ptr next;
    if (kelvra::level_list_count(own) > 1 ||
        (kelvra::level_list_count(own) == 1 && !kelvra::level_list_has(own, frequency))) {
        next.reset(kelvra::level_list_copy(own));
        if (!next) return;
        kelvra::level_list_erase(next.get(), frequency);
    }
    kelvra::level_list_erase(own, frequency);
    replace_record_levels(rec, next.release());
}

void* Input_Signal::get_object() { return m_record; }

const void* Input_Signal::get_object() const { return m_record; }

void Input_Signal::real_ear_level(DataContainer* out) const {
    if (out == nullptr) return;
    // A container of the library's own type takes the sound-field levels and
    // carries them to the eardrum in its own list, without a copy of them;
    // a level that then is the no-level value is erased, as inserting it does.
    const Signal_Record* record = as_record(m_record);
    if (out != static_cast<const DataContainer*>(this) && record != nullptr &&
        record->levels != nullptr) {
        if (Level_List* own = kelvra::levels_in_place(record->levels, out)) {
            if (kelvra::signal_levels_to_real_ear(own)) {
                for (std::uint32_t i = own->count; i-- > 0;) {
                    if (own->elements[i].level == CONTAINER_NO_LEVEL) {
                        kelvra::level_list_erase(own, own->elements[i].frequency);
                    }
                }
            } else {
                kelvra::copy_to_container(static_cast<const Level_List*>(nullptr), out);
            }
            out->set_unit(reSPL);
            return;
        }
    }
    Unit_Level_List_Ptr levels(kelvra::signal_record_real_ear(as_record(m_record)));
    write_levels(out, reSPL, levels ? levels->list : nullptr);
}

double Input_Signal::real_ear_level(unsigned short frequency) const {
    Unit_Level_List_Ptr levels(kelvra::signal_record_real_ear(as_record(m_record)));
    return level_at(levels ? levels->list : nullptr, frequency);
}

void Input_Signal::soundfield_level(DataContainer* out) const {
    if (out == nullptr) return;
    // The sound-field levels are the record's own, read in place, unless
    // they are written into this very signal, which changes them.
    if (out == static_cast<const DataContainer*>(this)) {
        Unit_Level_List_Ptr levels(kelvra::signal_record_sound_field(as_record(m_record)));
        write_levels(out, SF, levels ? levels->list : nullptr);
        return;
    }
    const Signal_Record* record = as_record(m_record);
    write_levels(out, SF, record != nullptr ? record->levels : nullptr);
}

double Input_Signal::soundfield_level(unsigned short frequency) const {
    const Signal_Record* record = as_record(m_record);
    return level_at(record != nullptr ? record->levels : nullptr, frequency);
}

Verification_Signal Input_Signal::get_type() const { return m_signalType; }

Input_Signal* Input_Signal::copy() const { return new (std::nothrow) Input_Signal(*this); }

}  // namespace Tarvik
