// What a hearing-aid style (public Hearing_Aid_Style, 0 to 7) implies: the
// microphone location effect table, the coupling assumed for ear-canal
// measurements and the coupler the aid is measured in. Values above 7 have
// no row and give none everywhere.
#ifndef KELVRA_HEARING_AID_STYLE_DATA_H
#define KELVRA_HEARING_AID_STYLE_DATA_H

#include <cstdint>

#include "levels/level_list.h"
#include "levels/tags.h"
#include "runtime/enumerations.h"

namespace kelvra {

class Typed_Record;
class Level_Table;  // store/named_tables.h

// Row fields: coupling tag ("EARMOLD"/"FOAMTIP") and coupler tag
// ("HA1"/"HA2"); none (null) for a style without a row.
Tag style_coupling(Style style);
Tag style_coupler(Style style);

// The style's MLE table read in place, or none.
Level_Table style_mle(Style style);
// The style's depth correction table read in place, or none (also for
// styles without one).
Level_Table style_depth_correction(Style style);
// A RECD record with the style's coupling: a clone of `recd` when it is a RECD
// of that coupling, otherwise the one predicted for `age`. None on failure.
Typed_Record* style_recd_record(std::uint16_t age, Style style, const Typed_Record* recd);
// The RECD relative to the style's coupler (HA2 for style 0, HA1 otherwise),
// or none.
Level_List* style_recd_coupler(const Typed_Record* recd, Style style);
// The same read in place where the record holds it so, else written into
// `scratch` (an empty list of the caller's, read while it lives).
const Level_List* style_recd_coupler_view(const Typed_Record* recd, Style style,
                                          Level_List* scratch);

}  // namespace kelvra

#endif
