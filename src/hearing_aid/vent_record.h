// The engine side of a vent: its size tag and correction list, the usable
// correction derived from it, and the effect of the vent on a set of targets.
#ifndef KELVRA_HEARING_AID_VENT_RECORD_H
#define KELVRA_HEARING_AID_VENT_RECORD_H

#include <cstdint>

#include "levels/level_list.h"
#include "store/named_tables.h"

namespace kelvra {

struct Target_Record;
class Typed_Record;

// Vent-size tags, in name-table order.
Tag vent_tag_1mm();
Tag vent_tag_2mm();
Tag vent_tag_3_5mm();
Tag vent_tag_open();
Tag vent_tag_custom();

// The tag of a public vent-size value: 1 "1mm", 2 "2mm", 3 "3.5mm",
// 4 "CUSTOM", 5 "OPEN"; none for every other value.
Tag vent_size_tag(std::int32_t size);

struct Vent_Record {
    Tag tag;
    Kept_List correction;  // the size's table, or the caller's; none when missing
};

// "OPEN" and "CUSTOM" give a record without correction; the sizes (1, 2 and
// 3.5 mm) take the vent table of their size and give none when it is missing.
Vent_Record* vent_record_create(Tag tag);
// The same in a record of the caller's (one on the stack, say), which keeps
// what it held before no longer; false where vent_record_create gives none.
bool vent_record_init(Vent_Record* record, Tag tag);
// Replaces the correction with a copy of list: STATUS_OUT_OF_MEMORY when the
// copy cannot be made, STATUS_MISSING for a null argument.
Status vent_record_set_correction(Vent_Record* record, const Level_List* list);
void vent_record_free(Vent_Record* record);

// The correction interpolated to every frequency and kept below 1000 Hz
// (every frequency for "OPEN"); none when there is no correction.
Level_List* vent_correction_list(const Vent_Record* record);

// The vent effect at each target frequency: the correction, raised where it
// would take the vented output below the unaided ear-canal level. None when
// the signal, targets, correction or the 0-degree REUG are missing, or when
// memory runs out.
Level_List* vent_effect(const Target_Record* record, const Vent_Record* vent,
                        const Typed_Record* reug);
// The same, telling a shortage from an effect that is not available:
// STATUS_OK with the effect, or none, in *found; STATUS_OUT_OF_MEMORY (and
// none) when memory runs out.
Status vent_effect(const Target_Record* record, const Vent_Record* vent, const Typed_Record* reug,
                   Level_List** found);
// The same into `effect`, an empty list of the caller's: *found tells
// whether there is an effect (the list is then filled); STATUS_OUT_OF_MEMORY
// when memory runs out (the list may then be filled in part).
Status vent_effect_into(const Target_Record* record, const Vent_Record* vent,
                        const Typed_Record* reug, Level_List* effect, bool* found);

using Vent_Record_Ptr = Owned<Vent_Record, vent_record_free>;

}  // namespace kelvra

#endif
