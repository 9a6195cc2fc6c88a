/*
 * Turns the choices a caller makes (coupling, azimuth, age group, speech level, vent size) into a
 * Table enumerator, and an enumerator into its record name in the data file. The selectors add a
 * count to the first enumerator of a block, so they depend on the enum order, and table_name
 * depends on k_names following that same order. Nothing here reads a table or keeps state.
 */
#include "store/table_names.h"

namespace kelvra {
namespace {

// Indexed by Table.
constexpr const char* k_names[] = {
    "Tarvik5_Matrix_HL_RESPL",
    "Tarvik5_Matrix_SFt0",
    "nHL_to_eHL",
    "UL_Constant",
    "UL_Coeff1",
    "UL_Coeff2",
    "RE_TO_SPL_ER3",
    "HA1_to_HA2",
    "EARMOLD_In_Coefficient",
    "EARMOLD_Constant",
    "EARMOLD_Average_Adult",
    "FOAMTIP_In_Coefficient",
    "FOAMTIP_Constant",
    "FOAMTIP_Average_Adult",
    "6cct",
    "TDH_IEC318",
    "RETSPL_LS0",
    "RETSPL_LS45",
    "RETSPL_LS90",
    "_1_3_Band_SFt0_Newborn",
    "_1_3_Band_SFt0_Months4",
    "_1_3_Band_SFt0_Months9",
    "_1_3_Band_SFt0_Months14",
    "_1_3_Band_SFt0_Months37",
    "_1_3_Band_SFt0_Adult",
    "_1_3_Band_SFt45_Newborn",
    "_1_3_Band_SFt45_Months4",
    "_1_3_Band_SFt45_Months9",
    "_1_3_Band_SFt45_Months14",
    "_1_3_Band_SFt45_Months37",
    "_1_3_Band_SFt45_Adult",
    "_1_3_Band_SFt90_Newborn",
    "_1_3_Band_SFt90_Months4",
    "_1_3_Band_SFt90_Months9",
    "_1_3_Band_SFt90_Months14",
    "_1_3_Band_SFt90_Months37",
    "_1_3_Band_SFt90_Adult",
    "LTASS_Child_Soft",
    "LTASS_Child_Conversation",
    "LTASS_Child_Own_Voice",
    "LTASS_Child_Raised",
    "LTASS_Child_Loud",
    "LTASS_Child_Shout",
    "LTASS_Adult_Soft",
    "LTASS_Adult_Conversation",
    "LTASS_Adult_Own_Voice",
    "LTASS_Adult_Raised",
    "LTASS_Adult_Loud",
    "LTASS_Adult_Shout",
    "LTASS_70",
    "Half_Average_Speech_BIF",
    "FS_CT_CONSTANT",
    "FS_CT_X",
    "FS_CT_X2",
    "FS_CT_X3",
    "Venting_Correction_1mm",
    "Venting_Correction_2mm",
    "Venting_Correction_3.5mm",
    "BTE_MLE",
    "ITC_MLE",
    "ITE_MLE",
    "BODY_MLE",
    "CIC_DEEP_MLE",
    "CIC_SHALLOW_MLE",
    "CIC_depth_correction",
    "averageShapeCN",
};
// This catches a missing or extra name but not two swapped ones, so a new table goes at the same
// place in the enum and in k_names.
static_assert(sizeof k_names / sizeof k_names[0] == TABLE_COUNT, "one name per table");

constexpr unsigned k_age_groups = 6;

// The sum is not checked against the block: callers keep `by` inside it, since loudspeaker
// reference 3 would already be REUG_0_NEWBORN.
Table offset(Table first, unsigned by) { return table_at(static_cast<std::size_t>(first) + by); }

}  // namespace

// Null for a value past the list, which table_at can produce because it casts without a check.
const char* table_name(Table table) {
    const auto index = static_cast<std::size_t>(table);
    return index < TABLE_COUNT ? k_names[index] : nullptr;
}

Table recd_regression_table(bool earmold, Recd_Regression part) {
    return offset(earmold ? Table::EARMOLD_IN_COEFFICIENT : Table::FOAMTIP_IN_COEFFICIENT,
                  static_cast<unsigned>(part));
}

Table loudspeaker_reference_table(unsigned azimuth) {
    return offset(Table::LOUDSPEAKER_REF_0, azimuth);
}

// Rows are azimuths and columns age groups: azimuth 1 with group 2 gives 1 * 6 + 2 = 8, which is
// REUG_45_MONTHS9.
Table reug_table(unsigned azimuth, unsigned age_group) {
    return offset(Table::REUG_0_NEWBORN, azimuth * k_age_groups + age_group);
}

Table ltass_table(bool adult, unsigned speech_level) {
    return offset(adult ? Table::LTASS_ADULT_SOFT : Table::LTASS_CHILD_SOFT, speech_level);
}

Table vent_table(unsigned size) { return offset(Table::VENT_1MM, size); }

}  // namespace kelvra
