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

// Row fields: coupling tag ("EARMOLD"/"FOAMTIP") and coupler tag
// ("HA1"/"HA2"); none (null) for a style without a row.
Tag style_coupling(Style style);
Tag style_coupler(Style style);

// The style's MLE table, or none.
Level_List* style_mle(Style style);
// The style's depth correction table in *depth, or none (also for styles
// without one): STATUS_OK either way, STATUS_OUT_OF_MEMORY (and none) when
// memory runs out.
Status style_depth_correction(Style style, Level_List** depth);
// A RECD record with the style's coupling: a clone of `recd` when it is a RECD
// of that coupling, otherwise the one predicted for `age`. None on failure.
Typed_Record* style_recd_record(std::uint16_t age, Style style, const Typed_Record* recd);
// The RECD relative to the style's coupler (HA2 for style 0, HA1 otherwise),
// or none.
Level_List* style_recd_coupler(const Typed_Record* recd, Style style);

}  // namespace kelvra

#endif
