// Conversion of the engine targets into real-ear SPL for the actual test
// signal, and from there into the verification formats.
#ifndef KELVRA_PRESCRIPTION_VERIFICATION_FORMATS_H
#define KELVRA_PRESCRIPTION_VERIFICATION_FORMATS_H

#include "levels/level_list.h"

namespace kelvra {

struct Target_Record;
struct Signal_Record;
class Typed_Record;

// Real-ear SPL targets for the record's signal (speech, pure tone or
// composite), or none.
Level_List* real_ear_targets(const Target_Record* record);
// The same read where it is: the record's own targets when they are the
// real-ear targets (lent), otherwise a list made now and handed to `made`.
const Level_List* real_ear_targets_read(const Target_Record* record, Level_List_Ptr* made);
// R less the signal's band levels, or none.
Level_List* aided_gain(const Level_List* targets, const Signal_Record* signal);
// Aided gain less the REUG (0-degree REUG only), or none.
Level_List* insertion_gain(const Level_List* targets, const Signal_Record* signal,
                           const Typed_Record* reug);
// x - a - b at every frequency of x where a has a value (b counts as 0 where
// absent); none when x or a is missing.
Level_List* coupler_difference(const Level_List* x, const Level_List* a, const Level_List* b);

}  // namespace kelvra

#endif
