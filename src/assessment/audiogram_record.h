// Audiogram records: the lists of one assessment and their conversion to
// ear-canal SPL through an attached transform. "HL" holds behavioural
// thresholds (with optional measured UCL and bone conduction) from any
// transducer; "ABR" holds evoked-response thresholds with an nHL-to-eHL
// correction. Status codes: 0 success, 1 wrong record type or conversion not
// possible, 7 missing record.
#ifndef KELVRA_ASSESSMENT_AUDIOGRAM_RECORD_H
#define KELVRA_ASSESSMENT_AUDIOGRAM_RECORD_H

#include "levels/level_list.h"
#include "transforms/typed_record.h"

namespace kelvra {

// New "HL" record with no lists and no transform; null when memory runs out.
Typed_Record* hl_record_create();
// New "ABR" record with no thresholds, no transform and the table "nHL_to_eHL"
// (none when missing) as correction; null when memory runs out.
Typed_Record* abr_record_create();

// Setters: release the field's old content and store a copy of the argument
// (a null argument clears the field). STATUS_NOT_POSSIBLE when the record has
// the other type, STATUS_OUT_OF_MEMORY when the copy cannot be made (the field
// is then unchanged), STATUS_MISSING for a null record.
Status hl_set_thresholds(Typed_Record* record, const Unit_Level_List* list);
Status hl_set_ucl(Typed_Record* record, const Unit_Level_List* list);
Status hl_set_bone(Typed_Record* record, const Unit_Level_List* list);
// Any transform record (RECD, REDD, REUG); STATUS_NOT_POSSIBLE for an
// audiogram record.
Status hl_set_transform(Typed_Record* record, const Typed_Record* transform);
Status abr_set_thresholds(Typed_Record* record, const Unit_Level_List* list);
// The list setters taking `list`, which the record keeps instead of a copy
// (freed here when the record has the other type); they take no memory.
Status hl_take_thresholds(Typed_Record* record, Unit_Level_List_Ptr list);
Status hl_take_ucl(Typed_Record* record, Unit_Level_List_Ptr list);
Status hl_take_bone(Typed_Record* record, Unit_Level_List_Ptr list);
Status abr_take_thresholds(Typed_Record* record, Unit_Level_List_Ptr list);
Status abr_set_correction(Typed_Record* record, const Level_List* correction);
// STATUS_NOT_POSSIBLE and nothing stored unless the transform is a RECD.
Status abr_set_transform(Typed_Record* record, const Typed_Record* transform);
// The same two taking `transform`, which the record keeps instead of a copy
// (freed here when it is refused or memory runs out).
Status hl_take_transform(Typed_Record* record, Typed_Record_Ptr transform);
Status abr_take_transform(Typed_Record* record, Typed_Record_Ptr transform);

// The four audiogram operations, reached through the record. A null record or
// one that is not an audiogram record gives null / STATUS_NOT_POSSIBLE.
// A new copy of the thresholds, or null.
Unit_Level_List* audiogram_thresholds(const Typed_Record* record);
// "HL": a copy of the measured UCL, else the UCL predicted with the bone
// conduction list; "ABR": the UCL predicted with no air-bone gap.
Unit_Level_List* audiogram_ucl(const Typed_Record* record);
// The same, a prediction reading the prepared thresholds `prepared` (see
// Typed_Record::ucl_from).
Unit_Level_List* audiogram_ucl_from(const Typed_Record* record, const Unit_Level_List* prepared);
// Converts `list` in place to ear-canal SPL (unit reSPL) through the attached
// transform; frequencies the transform lacks are dropped. STATUS_NOT_POSSIBLE
// when no transform is attached (list unchanged) or, for "ABR", nHL levels
// have no correction; STATUS_OUT_OF_MEMORY when memory runs out (unchanged).
Status audiogram_thresholds_to_spl(const Typed_Record* record, Unit_Level_List* list);
// "HL": as the threshold conversion. "ABR": always STATUS_NOT_POSSIBLE, list
// unchanged.
Status audiogram_ucl_to_spl(const Typed_Record* record, Unit_Level_List* list);

}  // namespace kelvra

#endif
