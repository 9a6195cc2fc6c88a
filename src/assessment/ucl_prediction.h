// Prediction of the uncomfortable listening level from the thresholds: a
// quadratic in the ear-canal threshold with coefficients from "UL_Constant",
// "UL_Coeff1" and "UL_Coeff2", raised by a quarter of the air-bone gap (at most
// 15 dB). Also the threshold preparation the prescription is computed from.
#ifndef KELVRA_ASSESSMENT_UCL_PREDICTION_H
#define KELVRA_ASSESSMENT_UCL_PREDICTION_H

#include "levels/level_list.h"
#include "transforms/typed_record.h"

namespace kelvra {

// The record's thresholds re-gridded (and, unless already reSPL, smoothed and
// converted to ear-canal SPL), at every frequency of ALL_VALID_FREQUENCIES,
// capped at 140 dB, unit reSPL. Null with fewer than two thresholds, a failed
// conversion or no memory.
Unit_Level_List* audiogram_threshold_for_prescription(const Typed_Record* audiogram);

// In *gap the mean of (prepared air threshold in adult HL - bone level) over
// the pure-tone average frequencies present in both; 0 when either list is
// null, the adult table is missing, nothing counts or the mean is below
// 10 dB. Bone levels are taken as given, whatever their unit. `prepared` is
// audiogram_threshold_for_prescription's list. STATUS_OUT_OF_MEMORY (and 0)
// when memory runs out, STATUS_MISSING for a null `gap`.
Status air_bone_gap(const Unit_Level_List* prepared, const Unit_Level_List* bone, double* gap);

// UCL in ear-canal SPL at each threshold frequency that all three coefficient
// tables hold; null when a table is missing, the thresholds are null or memory
// runs out. The thresholds' unit is not consulted.
Unit_Level_List* predict_ucl(const Unit_Level_List* thresholds, double gap);

// predict_ucl of the prepared threshold, with the air-bone gap of `bone` when
// given (else 0); null also when memory runs out for the gap.
Unit_Level_List* predict_record_ucl(const Typed_Record* audiogram, const Unit_Level_List* bone);
// The same reading `prepared`, audiogram_threshold_for_prescription of the
// audiogram made by the caller (null: made here).
Unit_Level_List* predict_record_ucl(const Typed_Record* audiogram, const Unit_Level_List* bone,
                                    const Unit_Level_List* prepared);

}  // namespace kelvra

#endif
