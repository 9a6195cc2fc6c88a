// Real-ear unaided gain by loudspeaker azimuth: predicted from the age-group
// tables, or measured; the loudspeaker reference of the azimuth stays either way.
// Status codes: 0 success, 1 not a REUG record or missing output, 7 missing
// argument.
#ifndef KELVRA_TRANSFORMS_REUG_H
#define KELVRA_TRANSFORMS_REUG_H

#include <cstdint>

#include "transforms/typed_record.h"

namespace kelvra {

// New REUG record: the age and azimuth, the loudspeaker reference of the
// azimuth and the REUG table of its age group. Null only when memory runs
// out. Any tag is accepted as azimuth; one other than 0, 45 and 90 degrees
// has neither table.
Typed_Record* reug_predicted(std::uint16_t age, Tag azimuth);
// The values of that prediction written into `out` (emptied first; empty
// for an azimuth without tables): STATUS_OK, or STATUS_OUT_OF_MEMORY when
// `out` cannot grow to them.
Status reug_predicted_into(std::uint16_t age, Tag azimuth, Level_List* out);

// Replaces the values with a copy of `list`; age, azimuth and reference stay.
// STATUS_MISSING for a null record or list, STATUS_NOT_POSSIBLE when not a
// REUG, STATUS_OUT_OF_MEMORY when the copy cannot be made (the record is then
// unchanged).
Status reug_set_measured(Typed_Record* record, const Level_List* list);

// The azimuth tag. STATUS_MISSING for a null record, STATUS_NOT_POSSIBLE
// when not a REUG or no output.
Status reug_azimuth(const Typed_Record* record, Tag* azimuth);

}  // namespace kelvra

#endif
