// Real-ear-to-coupler difference: predicted from age and coupling, or measured,
// referenced to the HA1 or HA2 coupler. Statuses: STATUS_NOT_POSSIBLE for the
// wrong record type or a missing output, STATUS_MISSING for a missing argument.
#ifndef KELVRA_TRANSFORMS_RECD_H
#define KELVRA_TRANSFORMS_RECD_H

#include <cstdint>

#include "transforms/typed_record.h"

namespace kelvra {

// New RECD record: the age and coupling, coupler HA2, reference from
// "RE_TO_SPL_ER3", values from recd_age_regression. Null only when memory runs
// out. Any tag is accepted as coupling; one without regression tables of its
// own (neither EARMOLD nor FOAMTIP) predicts no values.
Typed_Record* recd_predicted(std::uint16_t age, Tag coupling);

// Replaces the values with a copy of `list`, referenced to `coupler`; age,
// coupling and reference stay. STATUS_MISSING for a null record, list or
// coupler, STATUS_NOT_POSSIBLE when not a RECD or the coupler is neither HA1
// nor HA2, STATUS_OUT_OF_MEMORY when the copy cannot be made (the record is
// then unchanged).
Status recd_set_measured(Typed_Record* record, const Level_List* list, Tag coupler);

// The coupling tag. STATUS_MISSING for a null record, STATUS_NOT_POSSIBLE
// when not a RECD or no output.
Status recd_coupling(const Typed_Record* record, Tag* coupling);

// The RECD referenced to HA1 / HA2, through "HA1_to_HA2" when the record's own
// coupler is the other one. Null unless the record is a RECD.
Level_List* recd_ha1(const Typed_Record* record);
Level_List* recd_ha2(const Typed_Record* record);
// The same read in place where the record holds them so, else written into
// `scratch` (an empty list of the caller's, read while it lives); null unless
// the record is a RECD and `coupler` HA1 or HA2, or when memory runs out.
const Level_List* recd_view(const Typed_Record* record, Tag coupler, Level_List* scratch);

// Predicted RECD values (HA2) at ALL_VALID_FREQUENCIES from the coupling's
// "_In_Coefficient", "_Constant" and "_Average_Adult" tables; empty when one is
// missing, null when memory runs out.
Level_List* recd_age_regression(std::uint16_t age, Tag coupling);
// The same written into `out` (emptied first): STATUS_OK, or
// STATUS_OUT_OF_MEMORY when `out` cannot grow (then incomplete).
Status recd_age_regression_into(std::uint16_t age, Tag coupling, Level_List* out);
// The predicted RECD (recd_predicted's values) referenced to `coupler` (HA1
// or HA2), worked out in `scratch` (a list of the caller's); null for
// another coupler or when memory runs out.
const Level_List* recd_predicted_view(std::uint16_t age, Tag coupling, Tag coupler,
                                      Level_List* scratch);

}  // namespace kelvra

#endif
