// Every table the library reads from its data file: one enumerator each, and
// its name in the file. Lookups name a table by its enumerator, so no name is
// written anywhere else. Tables chosen by a coupling, an azimuth, an age
// group, a speech level or a vent size are consecutive enumerators, in the
// order the *_table functions below count them.
#ifndef KELVRA_STORE_TABLE_NAMES_H
#define KELVRA_STORE_TABLE_NAMES_H

#include <cstddef>
#include <cstdint>

namespace kelvra {

enum class Table : std::uint8_t {
    HL_TO_SPL,      // hearing level to ear-canal SPL of an average adult ear
    SOUND_FIELD_0,  // the sound field of a loudspeaker at 0 degrees
    NHL_TO_EHL,     // ABR thresholds: nHL to estimated HL
    UCL_CONSTANT,   // UCL prediction coefficients
    UCL_COEFF1,
    UCL_COEFF2,
    ER3_REFERENCE,           // insert-earphone reference
    HA1_TO_HA2,              // coupler difference
    EARMOLD_IN_COEFFICIENT,  // RECD age regression, by coupling
    EARMOLD_CONSTANT,
    EARMOLD_AVERAGE_ADULT,
    FOAMTIP_IN_COEFFICIENT,
    FOAMTIP_CONSTANT,
    FOAMTIP_AVERAGE_ADULT,
    REDD_AVERAGE,         // average REDD
    HEADPHONE_REFERENCE,  // headphone reference
    LOUDSPEAKER_REF_0,    // loudspeaker reference by azimuth
    LOUDSPEAKER_REF_45,
    LOUDSPEAKER_REF_90,
    REUG_0_NEWBORN,  // REUG by azimuth, then by age group
    REUG_0_MONTHS4,
    REUG_0_MONTHS9,
    REUG_0_MONTHS14,
    REUG_0_MONTHS37,
    REUG_0_ADULT,
    REUG_45_NEWBORN,
    REUG_45_MONTHS4,
    REUG_45_MONTHS9,
    REUG_45_MONTHS14,
    REUG_45_MONTHS37,
    REUG_45_ADULT,
    REUG_90_NEWBORN,
    REUG_90_MONTHS4,
    REUG_90_MONTHS9,
    REUG_90_MONTHS14,
    REUG_90_MONTHS37,
    REUG_90_ADULT,
    LTASS_CHILD_SOFT,  // long-term average speech spectra: child, then adult
    LTASS_CHILD_CONVERSATION,
    LTASS_CHILD_OWN_VOICE,
    LTASS_CHILD_RAISED,
    LTASS_CHILD_LOUD,
    LTASS_CHILD_SHOUT,
    LTASS_ADULT_SOFT,
    LTASS_ADULT_CONVERSATION,
    LTASS_ADULT_OWN_VOICE,
    LTASS_ADULT_RAISED,
    LTASS_ADULT_LOUD,
    LTASS_ADULT_SHOUT,
    LTASS_70,
    BAND_IMPORTANCE,  // half of the average-speech band importance
    CT_CONSTANT,      // compression-threshold coefficients
    CT_X,
    CT_X2,
    CT_X3,
    VENT_1MM,  // vent corrections by size
    VENT_2MM,
    VENT_3_5MM,
    MLE_BTE,  // microphone location effects by style
    MLE_ITC,
    MLE_ITE,
    MLE_BODY,
    MLE_CIC_DEEP,
    MLE_CIC_SHALLOW,
    CIC_DEPTH_CORRECTION,
    AVERAGE_SHAPE_CN,  // shape of the coupler-gain conversion
};

constexpr std::size_t TABLE_COUNT = static_cast<std::size_t>(Table::AVERAGE_SHAPE_CN) + 1;

// The table's record name in the data file.
const char* table_name(Table table);

// The table by its place in the list (0 to TABLE_COUNT - 1).
constexpr Table table_at(std::size_t index) { return static_cast<Table>(index); }

// The three tables of the RECD age regression of a coupling.
enum class Recd_Regression { IN_COEFFICIENT, CONSTANT, AVERAGE_ADULT };
Table recd_regression_table(bool earmold, Recd_Regression part);

// Azimuths 0, 45 and 90 degrees are counted 0, 1 and 2; the REUG age groups
// (newborn, 4, 9, 14 and 37 months, adult) 0 to 5.
Table loudspeaker_reference_table(unsigned azimuth);
Table reug_table(unsigned azimuth, unsigned age_group);

// Speech levels counted soft 0, conversation 1, own voice 2, raised 3, loud
// 4, shout 5.
Table ltass_table(bool adult, unsigned speech_level);

// Vent sizes counted 1 mm 0, 2 mm 1, 3.5 mm 2.
Table vent_table(unsigned size);

}  // namespace kelvra

#endif
