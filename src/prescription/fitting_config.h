// The fitting configuration: everything the prescription formulas read about
// one client and one targets request. Thresholds and UCL in ear-canal SPL,
// normal-hearing references in sound field, the reference speech level, and
// the fitting options with the caller's optional CT / ET overrides.
#ifndef KELVRA_PRESCRIPTION_FITTING_CONFIG_H
#define KELVRA_PRESCRIPTION_FITTING_CONFIG_H

#include <cstdint>

#include "levels/level_list.h"
#include "runtime/enumerations.h"
#include "runtime/memory.h"
#include "runtime/status.h"

namespace kelvra {

struct Assessment_Record;
struct Ear_Canal_Audiogram;

// Every list is owned; an absent list is null. A double without value holds
// ENGINE_NO_LEVEL.
struct Fitting_Config {
    Unit_Level_List* normal_threshold_sf;       // SF
    Unit_Level_List* normal_ucl_sf;             // SF
    Level_List* normal_dynamic_range;           // normal UCL - normal threshold
    Unit_Level_List* threshold_hl;              // HL
    Unit_Level_List* threshold_spl;             // reSPL, every frequency, for prescribing
    Unit_Level_List* threshold_spl_unsmoothed;  // reSPL, every frequency, not smoothed
    Unit_Level_List* ucl_spl;                   // reSPL, every frequency
    Level_List* dynamic_range;                  // max(UCL - threshold, 1)
    Level_List* bolt;                           // UCL - 10
    Level_List* band_importance;                // speech-weighted program only
    double band_importance_max;
    double pta_spl;
    double speech_level;  // reference speech input level, 60..70
    std::int32_t client_type;
    double client_offset;  // 20 adult, 0 child
    double conversation_level;
    double et_overall;
    double expansion_ratio;
    Level_List* et_list;
    double ct_overall;
    Level_List* ct_list;
};

// Normal-hearing references and defaults; null when memory runs out.
Fitting_Config* fitting_config_create();
// Client data from the ear-canal audiogram, which hands over its prepared
// and re-gridded thresholds (they are none there afterwards) and keeps the
// rest. STATUS_MISSING when either is null; STATUS_OK otherwise, also when it
// has no threshold or UCL (client data then stays absent, `ear` unchanged).
Status fitting_config_load_audiogram(Fitting_Config* config, Ear_Canal_Audiogram* ear);
// The same from the assessment, its audiogram converted here.
Status fitting_config_load_assessment(Fitting_Config* config, Assessment_Record* assessment);
// 1 means adult; every other value behaves as a child. STATUS_MISSING for null.
Status fitting_config_set_client(Fitting_Config* config, std::int32_t client_type);
// 1 loads the band importance of the speech-weighted program. STATUS_MISSING
// for null.
Status fitting_config_set_program(Fitting_Config* config, std::int32_t program);
// Caller overrides; a list clears the overall level and the reverse. A list is
// copied and interpolated to every frequency. STATUS_MISSING for a null
// config or list.
Status fitting_config_set_ct_list(Fitting_Config* config, const Level_List* list);
Status fitting_config_set_et_list(Fitting_Config* config, const Level_List* list);
Status fitting_config_set_ct_overall(Fitting_Config* config, double level);
Status fitting_config_set_et_overall(Fitting_Config* config, double level);

// Deep copy; null for null or when memory runs out.
Fitting_Config* fitting_config_copy(const Fitting_Config* config);
void fitting_config_free(Fitting_Config* config);

// A new copy of `bolt`; null when the record or the list is absent.
Level_List* fitting_config_bolt(const Fitting_Config* config);
// 0 for a null record.
std::int32_t fitting_config_client_type(const Fitting_Config* config);
// The record's own UCL list (borrowed, not a copy); null when absent.
const Unit_Level_List* fitting_config_ucl_spl(const Fitting_Config* config);
// expansion_ratio when the caller gave an expansion threshold, else 1.0.
double fitting_config_expansion_ratio(const Fitting_Config* config);

using Fitting_Config_Ptr = Owned<Fitting_Config, fitting_config_free>;

}  // namespace kelvra

#endif
