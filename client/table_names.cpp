/*
 * Keeps a fixed list of table names and checks a given list against it. first_missing_table walks
 * the names in their written order, so that order decides which of several gaps is reported.
 */
#include "table_names.h"

#include <set>

namespace kelvra_client {

const std::vector<std::string>& library_table_names() {
    // Built on the first call and shared by reference afterwards. Names are matched character for
    // character, so the leading underscores and the dot in 3.5mm count. The SFt0, SFt45 and SFt90
    // groups carry the same six suffixes, as do the two LTASS groups among themselves.
    static const std::vector<std::string> names = {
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
    return names;
}

std::string first_missing_table(const std::vector<std::string>& held) {
    // The set makes each lookup logarithmic and absorbs duplicates in held; extra names in held
    // are ignored. If held lacks both UL_Constant and BTE_MLE the result is UL_Constant, and an
    // empty held gives Tarvik5_Matrix_HL_RESPL.
    const std::set<std::string> present(held.begin(), held.end());
    for (const std::string& name : library_table_names()) {
        if (present.count(name) == 0) return name;
    }
    return "";
}

}  // namespace kelvra_client
