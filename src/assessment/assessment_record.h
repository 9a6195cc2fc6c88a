// The assessment behind define_assessment / define_transform: the transducer,
// the audiogram record of its thresholds, and the transforms the caller
// measured. Chooses, per transducer, the transform that converts the
// audiogram to ear-canal SPL (measured when it fits, else predicted).
#ifndef KELVRA_ASSESSMENT_ASSESSMENT_RECORD_H
#define KELVRA_ASSESSMENT_ASSESSMENT_RECORD_H

#include <cstdint>

#include "levels/level_list.h"
#include "runtime/enumerations.h"
#include "runtime/memory.h"
#include "transforms/typed_record.h"

namespace kelvra {

struct Assessment_Record {
    std::uint16_t age;  // months, fixed when the assessment was defined
    Transducer transducer;
    Typed_Record* audiogram;  // owned "HL" or "ABR" audiogram record, never null
    Typed_Record* recd;       // owned measured transforms, or null
    Typed_Record* redd;
    Typed_Record* reug;
    Typed_Record* aid_recd;
    // Store generation under which the audiogram was given the transform
    // selected now (attaching again would give the same); 0: not since the
    // record or its transforms changed.
    std::uint64_t attached_generation;
};

// A new record holding copies of the lists, or null: no thresholds, an
// unknown transducer, ear-canal thresholds not in reSPL, or memory exhausted.
// For audiometric transducers `second` is a measured UCL and `third` the
// bone-conduction thresholds; for ABR transducers `second` replaces the
// nHL-to-eHL correction and `third` is not used.
Assessment_Record* assessment_create(std::uint16_t age, Transducer transducer,
                                     const Unit_Level_List* thresholds,
                                     const Unit_Level_List* second, const Unit_Level_List* third);
// The same keeping the lists given instead of copies of them (the ABR
// correction is still copied, re-gridded); the lists are freed here when no
// record is made.
Assessment_Record* assessment_create_taking(std::uint16_t age, Transducer transducer,
                                            Unit_Level_List_Ptr thresholds,
                                            Unit_Level_List_Ptr second, Unit_Level_List_Ptr third);
void assessment_free(Assessment_Record* record);

// Stores a measured transform built from `levels` in the type's field,
// replacing the one there. STATUS_MISSING for a null record or list,
// STATUS_NOT_POSSIBLE for an unknown type, STATUS_OUT_OF_MEMORY when memory
// runs out (the field then keeps what it had).
Status assessment_define_transform(Assessment_Record* record, const Level_List* levels,
                                   Transform_Type type, Procedure procedure);

// A new transform record for the record's transducer (the defined one when
// its coupling/azimuth fits, else the prediction for the record's age), or
// null for ear-canal SPL thresholds, a null record or memory exhausted.
Typed_Record* assessment_select_transform(const Assessment_Record* record);

// Gives the audiogram record a private copy of the selected transform.
// STATUS_OK when one was stored (or it holds that copy already, attached from
// the current tables); STATUS_NOT_POSSIBLE when the transducer takes none or
// the audiogram refused it, STATUS_OUT_OF_MEMORY when memory ran out (the
// audiogram then keeps the transform it had); STATUS_MISSING for null.
Status assessment_attach_transform(Assessment_Record* record);

// The procedure table: coupling, coupler of measured RECD values, and REUG
// azimuth of each Acoustic_Transform_Procedures value. Values outside the
// table give the defaults ("FOAMTIP", "HA1", "0").
Tag procedure_coupling(Procedure procedure);
Tag procedure_coupler(Procedure procedure);
Tag procedure_azimuth(Procedure procedure);

using Assessment_Record_Ptr = Owned<Assessment_Record, assessment_free>;

}  // namespace kelvra

#endif
