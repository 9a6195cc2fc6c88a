// Typed records: the one shape shared by the acoustic transforms (RECD, REDD,
// REUG) and the audiogram records (HL, ABR). A record carries its type tag and
// owns its data; copying, releasing and the type-specific operations are
// reached through the record, so code holding a record of any type can use it.
// Records are made only by their type's constructor function (recd_predicted,
// hl_record_create, ...) in engine storage and released with
// typed_record_destroy.
#ifndef KELVRA_TRANSFORMS_TYPED_RECORD_H
#define KELVRA_TRANSFORMS_TYPED_RECORD_H

#include "levels/level_list.h"
#include "levels/tags.h"
#include "runtime/memory.h"
#include "runtime/status.h"

namespace kelvra {

// Record type tags. Their own set: type_tag_HL() is not unit_tag_HL().
Tag type_tag_RECD();
Tag type_tag_REDD();
Tag type_tag_REUG();
Tag type_tag_HL();
Tag type_tag_ABR();

// Coupling of an insert earphone or RECD; the name prefixes the RECD tables.
Tag coupling_tag_EARMOLD();
Tag coupling_tag_FOAMTIP();

// 2cc coupler to which RECD values are referenced.
Tag coupler_tag_HA1();
Tag coupler_tag_HA2();

// Loudspeaker azimuth of a REUG; it chooses the REUG tables.
Tag azimuth_tag_0();
Tag azimuth_tag_45();
Tag azimuth_tag_90();

// The record interface. Each type implements clone and destroy and the
// operations of its kind; an operation of the other kind gives none (or
// STATUS_NOT_POSSIBLE), so a record of the wrong type is refused, never misread.
class Typed_Record {
  public:
    Typed_Record(const Typed_Record&) = delete;
    Typed_Record& operator=(const Typed_Record&) = delete;

    Tag type() const noexcept { return type_; }

    // A deep copy, a new record of the same type; null when memory runs out.
    virtual Typed_Record* clone() const noexcept = 0;
    // Releases the data and the record.
    virtual void destroy() noexcept = 0;

    // Transform operations (RECD, REDD, REUG), each a new list or null.
    // to_spl: added to a level measured with the transducer, gives ear-canal
    // SPL; holds only frequencies of ALL_VALID_FREQUENCIES. A transform
    // record gives null only when memory runs out (empty without values).
    virtual Level_List* to_spl() const noexcept { return nullptr; }
    // values: the transform itself, as reported.
    virtual Level_List* values() const noexcept { return nullptr; }
    // Those values as the record holds them, when it holds them as they are
    // reported (read in place, no copy); null otherwise.
    virtual const Level_List* values_held() const noexcept { return nullptr; }
    // values() written into `out`, a list of the caller's (emptied first):
    // STATUS_OK; STATUS_OUT_OF_MEMORY when memory runs out (`out` then
    // incomplete); STATUS_NOT_POSSIBLE for an audiogram record.
    virtual Status values_into(Level_List* out) const noexcept;

    // Audiogram operations (HL, ABR).
    virtual Unit_Level_List* thresholds() const noexcept { return nullptr; }
    // The thresholds and the measured UCL as the record keeps them
    // (read-only), or null when it keeps none.
    virtual const Unit_Level_List* thresholds_held() const noexcept { return nullptr; }
    virtual const Unit_Level_List* ucl_held() const noexcept { return nullptr; }
    virtual Unit_Level_List* ucl() const noexcept { return nullptr; }
    // ucl(), a prediction reading `prepared` (the record's thresholds as
    // prepared for prescribing) instead of preparing them again; null
    // `prepared`: prepared here.
    virtual Unit_Level_List* ucl_from(const Unit_Level_List*) const noexcept { return ucl(); }
    virtual Status thresholds_to_spl(Unit_Level_List*) const noexcept {
        return STATUS_NOT_POSSIBLE;
    }
    virtual Status ucl_to_spl(Unit_Level_List*) const noexcept { return STATUS_NOT_POSSIBLE; }
    // The transform the audiogram converts through (its own, read-only), or
    // null when none is attached.
    virtual const Typed_Record* transform_held() const noexcept { return nullptr; }

  protected:
    explicit Typed_Record(Tag type) noexcept : type_(type) {}
    virtual ~Typed_Record() = default;

  private:
    Tag type_;
};

// Generic entry points; a null record gives null or does nothing.
Typed_Record* typed_record_clone(const Typed_Record* record);
void typed_record_destroy(Typed_Record* record);
Level_List* transform_to_spl(const Typed_Record* record);
Level_List* transform_values(const Typed_Record* record);
// The values to read: the record's own list when it holds them as reported,
// else a copy from transform_values kept in `copy`. Null as transform_values
// gives null.
const Level_List* transform_values_read(const Typed_Record* record, Level_List_Ptr* copy);

// The values to read, taking no memory where it can: the record's own list
// when it holds them as reported, else written into `scratch` (an empty list
// of the caller's, read while it lives). Null for a null record, an
// audiogram record, or when memory runs out.
const Level_List* transform_values_view(const Typed_Record* record, Level_List* scratch);

// The record's type tag, or null for none.
Tag typed_record_type(const Typed_Record* record);
// True for a RECD, REDD or REUG record.
bool typed_record_is_transform(const Typed_Record* record);

using Typed_Record_Ptr = Owned<Typed_Record, typed_record_destroy>;

}  // namespace kelvra

#endif
