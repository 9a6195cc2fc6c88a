// Difference between real-ear targets and the same targets measured in the
// style's coupler: microphone location effect scaled by the stage of each
// target, the coupler RECD and the depth correction, plus the vent effect.
#ifndef KELVRA_HEARING_AID_HEARING_AID_CORRECTION_H
#define KELVRA_HEARING_AID_HEARING_AID_CORRECTION_H

#include <cstdint>

#include "levels/level_list.h"
#include "runtime/enumerations.h"

namespace kelvra {

struct Target_Record;
class Typed_Record;
struct Vent_Record;

// Stage-scaled correction by target frequency, or none when the record,
// the RECD (of the style's coupling), the style's MLE or coupler RECD is missing.
Level_List* coupler_correction(const Target_Record* record, Style style, const Typed_Record* recd);

// coupler_correction plus the vent effect where it has a value; none when
// the record, the REUG, the RECD or the coupler correction is missing.
Level_List* hearing_aid_correction(const Target_Record* record, Style style,
                                   const Vent_Record* vent, const Typed_Record* reug,
                                   const Typed_Record* recd);

}  // namespace kelvra

#endif
