// The assessment behind define_assessment / define_transform: the transducer,
// the audiogram record of its thresholds, and the transforms the caller
// measured. Chooses, per transducer, the transform that converts the
// audiogram to ear-canal SPL (measured when it fits, else predicted).
#ifndef KELVRA_ASSESSMENT_ASSESSMENT_RECORD_H
#define KELVRA_ASSESSMENT_ASSESSMENT_RECORD_H

#include <cstdint>

#include "levels/level_list.h"
#include "runtime/memory.h"
#include "transforms/typed_record.h"

namespace kelvra {

// Transducer values (the public Transducer_Type numbers).
constexpr std::uint32_t TRANSDUCER_INSERT_FOAMTIP = 0;
constexpr std::uint32_t TRANSDUCER_INSERT_EARMOLD = 1;
constexpr std::uint32_t TRANSDUCER_ABR_FOAMTIP = 2;
constexpr std::uint32_t TRANSDUCER_ABR_EARMOLD = 3;
constexpr std::uint32_t TRANSDUCER_HEADPHONE = 4;
constexpr std::uint32_t TRANSDUCER_SOUNDFIELD_0 = 5;
constexpr std::uint32_t TRANSDUCER_SOUNDFIELD_45 = 6;
constexpr std::uint32_t TRANSDUCER_SOUNDFIELD_90 = 7;
constexpr std::uint32_t TRANSDUCER_EAR_CANAL_SPL = 8;

// Transform types (the public Acoustic_Transform_Type numbers).
constexpr std::uint32_t TRANSFORM_RECD = 0;
constexpr std::uint32_t TRANSFORM_REDD = 1;
constexpr std::uint32_t TRANSFORM_REUG = 2;
constexpr std::uint32_t TRANSFORM_AID_RECD = 3;

struct Assessment_Record {
    std::uint16_t age;         // months, fixed when the assessment was defined
    std::uint32_t transducer;  // Transducer_Type value
    Typed_Record* audiogram;   // owned "HL" or "ABR" audiogram record, never null
    Typed_Record* recd;        // owned measured transforms, or null
    Typed_Record* redd;
    Typed_Record* reug;
    Typed_Record* aid_recd;
};

// A new record holding copies of the lists, or null: no thresholds, an
// unknown transducer, ear-canal thresholds not in reSPL, or memory exhausted.
// For audiometric transducers `second` is a measured UCL and `third` the
// bone-conduction thresholds; for ABR transducers `second` replaces the
// nHL-to-eHL correction and `third` is not used.
Assessment_Record* assessment_create(std::uint16_t age, std::uint32_t transducer,
                                     const Unit_Level_List* thresholds,
                                     const Unit_Level_List* second, const Unit_Level_List* third);
void assessment_free(Assessment_Record* record);

// Stores a measured transform built from `levels` in the type's field,
// replacing the one there. 7 for a null record or list, 1 for an unknown
// type, else 0 (also when nothing could be stored).
Status assessment_define_transform(Assessment_Record* record, const Level_List* levels,
                                   std::uint32_t type, std::uint32_t procedure);

// A new transform record for the record's transducer (the defined one when
// its coupling/azimuth fits, else the prediction for the record's age), or
// null for ear-canal SPL thresholds, a null record or memory exhausted.
Typed_Record* assessment_select_transform(const Assessment_Record* record);

// Gives the audiogram record a private copy of the selected transform.
// 0 when one was stored; 1 when none was chosen or the audiogram refused it
// (it then keeps the transform it had); 7 for a null record.
Status assessment_attach_transform(Assessment_Record* record);

// The procedure table: coupling, coupler of measured RECD values, and REUG
// azimuth of each Acoustic_Transform_Procedures value. Values outside the
// table give the defaults ("FOAMTIP", "HA1", "0").
Tag procedure_coupling(std::uint32_t procedure);
Tag procedure_coupler(std::uint32_t procedure);
Tag procedure_azimuth(std::uint32_t procedure);

using Assessment_Record_Ptr = Owned<Assessment_Record, assessment_free>;

}  // namespace kelvra

#endif
