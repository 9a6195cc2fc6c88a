// Real-ear unaided gain by loudspeaker azimuth: predicted from the age-group
// tables, or measured; the loudspeaker reference of the azimuth stays either way.
// Status codes: 0 success, 1 not a REUG record or missing output, 7 missing
// argument.
#ifndef KELVRA_TRANSFORMS_REUG_H
#define KELVRA_TRANSFORMS_REUG_H

#include <cstdint>

#include "transforms/typed_record.h"

namespace kelvra {

// New REUG record: the age and azimuth, reference "RETSPL_LS" + azimuth,
// values "_1_3_Band_SFt" + azimuth + age-group suffix. Null only when memory
// runs out. Any tag is accepted as azimuth: its name builds the table names.
Typed_Record* reug_predicted(std::uint16_t age, Tag azimuth);

// Replaces the values with a copy of `list`; age, azimuth and reference stay.
// 7 for a null record or list, 1 when not a REUG (or memory runs out; the
// record is then unchanged).
Status reug_set_measured(Typed_Record* record, const Level_List* list);

// The azimuth tag. 7 for a null record, 1 when not a REUG or no output.
Status reug_azimuth(const Typed_Record* record, Tag* azimuth);

}  // namespace kelvra

#endif
