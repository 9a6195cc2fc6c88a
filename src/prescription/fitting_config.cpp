/*
 * Builds and keeps up the record that the prescription formulas read. fitting_config_create sets
 * the normal-hearing references and child defaults, the load functions fill in client data, and
 * the setters apply client type, program and CT / ET overrides. Client lists derived from others,
 * such as dynamic range and bolt, are computed once at load time and stored, so changing a
 * threshold or UCL by any other route would leave them stale. The config owns its lists: new ones
 * go in through replace(), and copy and free must cover every list field.
 */
#include "prescription/fitting_config.h"

#include <algorithm>

#include "assessment/assessment_record.h"
#include "assessment/ear_canal_audiogram.h"
#include "assessment/hl_to_spl.h"
#include "store/named_tables.h"

namespace kelvra {

namespace {

// Takes ownership of `value` and frees the old list first, so `value` must never be the list
// already in `field`. Passing null simply clears the field.
void replace(Level_List*& field, Level_List* value) {
    level_list_free(field);
    field = value;
}

void replace(Unit_Level_List*& field, Unit_Level_List* value) {
    unit_level_list_free(field);
    field = value;
}

// Overall level of a speech table, or no value when it is missing or empty.
double table_overall(Table speech) { return Level_Table(speech).overall(); }

// Normal UCL minus normal threshold wherever both have a level.
Level_List* range_between(const Unit_Level_List* low, const Unit_Level_List* high, double minimum,
                          bool clamp) {
    // The smart pointer frees a half-filled range when a store fails, so null means no memory,
    // while a missing input gives an empty list.
    Level_List_Ptr range(level_list_create());
    if (!range) return nullptr;
    if (low == nullptr || high == nullptr) return range.release();
    for (const Element* e = level_list_first(low->list); e; e = level_list_next(low->list, e)) {
        double top = 0.0;
        if (level_list_get(high->list, e->frequency, &top) != STATUS_OK) continue;
        // `minimum` counts only when `clamp` is set: threshold 100 and UCL 95 give 1 with a
        // minimum of 1, but -5 without clamping.
        const double d = clamp ? std::max(top - e->level, minimum) : top - e->level;
        if (level_list_set(range.get(), e->frequency, d) != STATUS_OK) return nullptr;
    }
    return range.release();
}

// The reference speech level for a pure-tone average P: a quadratic in P held
// between 60 and 70 dB.
double speech_level_for(double pta) {
    // A PTA of 80 gives about 63.2. At 50 the quadratic gives about 48.6, which is raised to 60,
    // and at 110 about 71.9, which is cut to 70.
    return std::min(70.0, std::max(60.0, -0.0033043 * pta * pta + (0.9173589 * pta + 11.0)));
}

// Only running out of memory rejects the copy; with any other resampling status the copy is still
// returned.
Level_List* interpolated_copy(const Level_List* list) {
    Level_List_Ptr copy(level_list_copy(list));
    if (!copy) return nullptr;
    if (level_list_resample_all(copy.get()) == STATUS_OUT_OF_MEMORY) return nullptr;
    return copy.release();
}

}  // namespace

// Client, band importance and override lists are not assigned here, so mem_new must deliver them
// as null: the first replace() on such a field frees whatever it holds.
Fitting_Config* fitting_config_create() {
    Fitting_Config* config = mem_new<Fitting_Config>();
    if (config == nullptr) return nullptr;
    config->normal_threshold_sf = normal_threshold_sound_field();
    config->normal_ucl_sf = normal_ucl_sound_field();
    config->normal_dynamic_range =
        range_between(config->normal_threshold_sf, config->normal_ucl_sf, 0.0, false);
    config->band_importance_max = 1.0;
    config->pta_spl = ENGINE_NO_LEVEL;
    config->speech_level = ENGINE_NO_LEVEL;
    // These three values match what fitting_config_set_client stores for a child, so a config
    // whose client was never set is already consistent.
    config->client_type = value_of(Client_Type::CHILD);
    config->client_offset = 0.0;
    config->conversation_level = table_overall(Table::LTASS_CHILD_CONVERSATION);
    config->et_overall = ENGINE_NO_LEVEL;
    config->expansion_ratio = 4.0;
    config->ct_overall = ENGINE_NO_LEVEL;
    return config;
}

// Replaces all client data in one go. Both early STATUS_OK returns come before the first
// replace(), so they leave `config` and `ear` as they were, including data from an earlier load.
Status fitting_config_load_audiogram(Fitting_Config* config, Ear_Canal_Audiogram* ear) {
    if (config == nullptr || ear == nullptr) return STATUS_MISSING;
    if (!ear->prescription || !ear->ucl) return STATUS_OK;
    // The UCL stays with the audiogram too (the result reports it).
    Unit_Level_List_Ptr ucl(unit_level_list_copy(ear->ucl.get()));
    if (!ucl) return STATUS_OK;

    // Thresholds and UCL go in first because everything below is computed from the config's own
    // fields. After release() `ear` has no prescription, so loading the same one again stops at
    // the check above.
    replace(config->threshold_spl, ear->prescription.release());
    replace(config->ucl_spl, ucl.release());
    replace(config->threshold_spl_unsmoothed, ear->regridded.release());

    // The floor of 1 dB keeps the client's range positive even where UCL lies at or below
    // threshold, so a higher ratio still maps to a higher level.
    replace(config->dynamic_range,
            range_between(config->threshold_spl, config->ucl_spl, 1.0, true));

    // The conversion works in place, hence on a copy, and threshold_spl stays in SPL. If it fails
    // or the unit is not HL afterwards, threshold_hl becomes null, which the target formulas
    // refuse, rather than holding SPL values read as HL.
    Unit_Level_List_Ptr hl(unit_level_list_copy(config->threshold_spl));
    if (hl && (spl_to_hl(hl.get()) != STATUS_OK || hl->unit != unit_tag_HL())) hl.reset();
    replace(config->threshold_hl, hl.release());

    // A UCL of 110 gives a bolt of 100.
    Level_List_Ptr bolt(level_list_copy(config->ucl_spl->list));
    if (bolt) level_list_add_offset(bolt.get(), -10.0);
    replace(config->bolt, bolt.release());

    // Cleared before the PTA check so that a client without a PTA does not inherit the previous
    // client's values.
    config->pta_spl = ENGINE_NO_LEVEL;
    config->speech_level = ENGINE_NO_LEVEL;
    if (!ear->has_pta) return STATUS_OK;
    config->pta_spl = ear->pta;
    config->speech_level = speech_level_for(ear->pta);
    return STATUS_OK;
}

// `ear` is local, so the lists handed over live on in the config and the rest goes when this
// returns. If the conversion yields no threshold or UCL, the config keeps its earlier client data.
Status fitting_config_load_assessment(Fitting_Config* config, Assessment_Record* assessment) {
    if (config == nullptr || assessment == nullptr) return STATUS_MISSING;
    Ear_Canal_Audiogram ear;
    ear_canal_audiogram_make(assessment->audiogram, &ear);
    return fitting_config_load_audiogram(config, &ear);
}

// The value is stored as given: 7 is treated as a child, yet fitting_config_client_type still
// returns 7.
Status fitting_config_set_client(Fitting_Config* config, std::int32_t client_type) {
    if (config == nullptr) return STATUS_MISSING;
    config->client_type = client_type;
    const bool adult = client_type == value_of(Client_Type::ADULT);
    config->conversation_level =
        table_overall(adult ? Table::LTASS_ADULT_CONVERSATION : Table::LTASS_CHILD_CONVERSATION);
    config->client_offset = adult ? 20.0 : 0.0;
    return STATUS_OK;
}

Status fitting_config_set_program(Fitting_Config* config, std::int32_t program) {
    if (config == nullptr) return STATUS_MISSING;
    // Dropping the old table first leaves the field null for every program but the speech-weighted
    // one.
    replace(config->band_importance, nullptr);
    if (program != value_of(Program_Type::SPEECH_WEIGHTED)) {
        config->band_importance_max = 1.0;
        return STATUS_OK;
    }
    // The config frees this list later, so the lookup has to hand over a list of its own, not a
    // shared table.
    config->band_importance = find_level_table(Table::BAND_IMPORTANCE);
    double largest = 0.0;
    if (level_list_max(config->band_importance, &largest) == STATUS_OK) {
        config->band_importance_max = largest;
    }
    return STATUS_OK;
}

Status fitting_config_set_ct_list(Fitting_Config* config, const Level_List* list) {
    if (config == nullptr || list == nullptr) return STATUS_MISSING;
    // The copy is made before replace() frees the old list, so passing the config's own ct_list
    // works.
    replace(config->ct_list, interpolated_copy(list));
    config->ct_overall = ENGINE_NO_LEVEL;
    return STATUS_OK;
}

Status fitting_config_set_et_list(Fitting_Config* config, const Level_List* list) {
    if (config == nullptr || list == nullptr) return STATUS_MISSING;
    replace(config->et_list, interpolated_copy(list));
    config->et_overall = ENGINE_NO_LEVEL;
    return STATUS_OK;
}

// Passing ENGINE_NO_LEVEL removes the override altogether, since the list is dropped as well.
Status fitting_config_set_ct_overall(Fitting_Config* config, double level) {
    if (config == nullptr) return STATUS_MISSING;
    config->ct_overall = level;
    replace(config->ct_list, nullptr);
    return STATUS_OK;
}

// ENGINE_NO_LEVEL here also takes fitting_config_expansion_ratio back to 1.0.
Status fitting_config_set_et_overall(Fitting_Config* config, double level) {
    if (config == nullptr) return STATUS_MISSING;
    config->et_overall = level;
    replace(config->et_list, nullptr);
    return STATUS_OK;
}

Fitting_Config* fitting_config_copy(const Fitting_Config* config) {
    if (config == nullptr) return nullptr;
    Fitting_Config_Ptr copy(mem_new<Fitting_Config>(*config));
    if (!copy) return nullptr;
    // The byte copy shares the lists; give the copy its own before anything
    // can fail, so a failure never frees the source's lists.
    Unit_Level_List** units[] = {&copy->normal_threshold_sf,
                                 &copy->normal_ucl_sf,
                                 &copy->threshold_hl,
                                 &copy->threshold_spl,
                                 &copy->threshold_spl_unsmoothed,
                                 &copy->ucl_spl};
    // Targets and sources are paired by index, so both arrays of a pair need the same order. A new
    // list field belongs in both, in the loop bounds and in fitting_config_free.
    Level_List** lists[] = {&copy->normal_dynamic_range, &copy->dynamic_range, &copy->bolt,
                            &copy->band_importance,      &copy->et_list,       &copy->ct_list};
    for (Unit_Level_List** field : units) *field = nullptr;
    for (Level_List** field : lists) *field = nullptr;
    bool ok = true;
    const Unit_Level_List* const source_units[] = {config->normal_threshold_sf,
                                                   config->normal_ucl_sf,
                                                   config->threshold_hl,
                                                   config->threshold_spl,
                                                   config->threshold_spl_unsmoothed,
                                                   config->ucl_spl};
    const Level_List* const source_lists[] = {
        config->normal_dynamic_range, config->dynamic_range, config->bolt,
        config->band_importance,      config->et_list,       config->ct_list};
    for (std::size_t i = 0; i < 6; ++i) {
        // A list absent in the source stays null in the copy and does not count as a failure.
        if (source_units[i] == nullptr) continue;
        *units[i] = unit_level_list_copy(source_units[i]);
        ok = ok && *units[i] != nullptr;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        if (source_lists[i] == nullptr) continue;
        *lists[i] = level_list_copy(source_lists[i]);
        ok = ok && *lists[i] != nullptr;
    }
    // Returning here lets `copy` free the lists that were duplicated before one failed.
    if (!ok) return nullptr;
    return copy.release();
}

void fitting_config_free(Fitting_Config* config) {
    if (config == nullptr) return;
    unit_level_list_free(config->normal_threshold_sf);
    unit_level_list_free(config->normal_ucl_sf);
    level_list_free(config->normal_dynamic_range);
    unit_level_list_free(config->threshold_hl);
    unit_level_list_free(config->threshold_spl);
    unit_level_list_free(config->threshold_spl_unsmoothed);
    unit_level_list_free(config->ucl_spl);
    level_list_free(config->dynamic_range);
    level_list_free(config->bolt);
    level_list_free(config->band_importance);
    level_list_free(config->et_list);
    level_list_free(config->ct_list);
    mem_delete(config);
}

Level_List* fitting_config_bolt(const Fitting_Config* config) {
    return config ? level_list_copy(config->bolt) : nullptr;
}

std::int32_t fitting_config_client_type(const Fitting_Config* config) {
    return config ? config->client_type : value_of(Client_Type::CHILD);
}

// The pointer holds only until the next successful audiogram load or fitting_config_free, both of
// which free this list.
const Unit_Level_List* fitting_config_ucl_spl(const Fitting_Config* config) {
    return config ? config->ucl_spl : nullptr;
}

double fitting_config_expansion_ratio(const Fitting_Config* config) {
    if (config == nullptr) return 1.0;
    // A new config reports 1.0; after fitting_config_set_et_overall(config, 30.0) it reports the
    // stored 4.0.
    if (config->et_list != nullptr || config->et_overall != ENGINE_NO_LEVEL) {
        return config->expansion_ratio;
    }
    return 1.0;
}

}  // namespace kelvra
