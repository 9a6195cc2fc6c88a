// Conversions the reports and the fitting configuration ask of an assessment:
// thresholds and UCL in ear-canal SPL (capped at 140 dB), their pure-tone
// average, ear-canal SPL back to adult-equivalent HL, ear-canal SPL to sound
// field, and the normal-hearing threshold and UCL in sound field. The
// audiogram's transform must have been attached first.
#ifndef KELVRA_ASSESSMENT_HL_TO_SPL_H
#define KELVRA_ASSESSMENT_HL_TO_SPL_H

#include "levels/level_list.h"
#include "store/derived_lists.h"
#include "transforms/typed_record.h"

namespace kelvra {

// Highest ear-canal level any threshold or UCL is handed out with.
constexpr double SPL_CAP_DB = 140.0;

// Thresholds in reSPL at their own frequencies, or null.
Unit_Level_List* audiogram_threshold_spl(const Typed_Record* audiogram);
// UCL (measured or predicted) in reSPL at every valid frequency, or null
// (also when fewer than two points remain to re-grid).
Unit_Level_List* audiogram_ucl_spl(const Typed_Record* audiogram);
// The same, a predicted UCL read from `prepared`, the audiogram's thresholds
// as audiogram_threshold_for_prescription gives them (null: made here).
Unit_Level_List* audiogram_ucl_spl(const Typed_Record* audiogram, const Unit_Level_List* prepared);
// UCL in reSPL at its own frequencies, converted like the thresholds, or null.
Unit_Level_List* audiogram_ucl_spl_raw(const Typed_Record* audiogram);
// What a report copies of the audiogram: audiogram_threshold_spl,
// audiogram_ucl_spl or audiogram_ucl_spl_raw.
enum class Spl_Report { THRESHOLD, UCL, UCL_RAW };
// The levels `which` gives, worked out in `scratch` (a list of the
// caller's) from the levels the audiogram keeps, or, for a predicted UCL,
// made and kept in `made`; read while both live. Null where `which` gives
// null.
const Level_List* audiogram_spl_report(const Typed_Record* audiogram, Spl_Report which,
                                       Level_List* scratch, Unit_Level_List_Ptr* made);
// STATUS_OK with the mean ear-canal threshold over 500/1000/2000/4000 Hz
// (those present); STATUS_NOT_POSSIBLE when none is present or no conversion
// is possible, STATUS_OUT_OF_MEMORY when the re-grid runs out of memory,
// STATUS_MISSING for a null `pta`.
Status audiogram_pta_spl(const Typed_Record* audiogram, double* pta);
// STATUS_OK with the mean of `thresholds` over 500/1000/2000/4000 Hz (those
// present); STATUS_NOT_POSSIBLE when none is present, STATUS_MISSING for a
// null argument.
Status pure_tone_average(const Unit_Level_List* thresholds, double* pta);

// In place: reSPL minus the average-adult 0 dB HL table, unit HL. STATUS_OK
// when the list carries HL afterwards; STATUS_NOT_POSSIBLE for a list neither
// reSPL nor HL (unchanged) or a missing table (list left empty in reSPL);
// STATUS_OUT_OF_MEMORY (list left empty in reSPL); STATUS_MISSING for null.
Status spl_to_hl(Unit_Level_List* list);
// New SF list: reSPL minus the 0-degree sound-field table, or null.
Unit_Level_List* spl_to_sound_field(const Unit_Level_List* list);

Unit_Level_List* normal_threshold_sound_field();
Unit_Level_List* normal_ucl_sound_field();

// The normal threshold or UCL in the sound field lent for a function body:
// the list the store keeps, read under the view's store read (a load on
// another thread meanwhile does not release it), or, before the store keeps
// one, the list worked out now (and then kept). Read-only; empty when no
// store is current or working it out ran out of memory.
class Normal_Sound_Field {
  public:
    explicit Normal_Sound_Field(Derived_List which) noexcept;
    Normal_Sound_Field(const Normal_Sound_Field&) = delete;
    Normal_Sound_Field& operator=(const Normal_Sound_Field&) = delete;

    const Level_List* get() const noexcept { return list_; }

  private:
    Derived_Slot slot_;
    Unit_Level_List_Ptr made_;
    const Level_List* list_ = nullptr;
};

}  // namespace kelvra

#endif
