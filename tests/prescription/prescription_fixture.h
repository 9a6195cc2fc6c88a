// Shared helpers for the prescription tests: level lists from points, a
// configuration filled by hand with per-frequency values, and a small set of
// reference tables for the paths that read the data store.
#ifndef KELVRA_TESTS_PRESCRIPTION_FIXTURE_H
#define KELVRA_TESTS_PRESCRIPTION_FIXTURE_H

#include <tarvik/levels.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "levels/level_list.h"
#include "prescription/fitting_config.h"
#include "support/data_file.h"

namespace presc_test {

using Points = std::map<std::uint16_t, double>;

// `level` at every valid frequency, with `overrides` replacing some.
inline Points flat(double level, const Points& overrides = {}) {
    Points points;
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i) {
        points[Tarvik::ALL_VALID_FREQUENCIES[i]] = level;
    }
    for (const auto& p : overrides) points[p.first] = p.second;
    return points;
}

inline kelvra::Level_List* make_list(const Points& points) {
    kelvra::Level_List* list = kelvra::level_list_create();
    for (const auto& p : points) kelvra::level_list_set(list, p.first, p.second);
    return list;
}

inline kelvra::Unit_Level_List* make_unit(kelvra::Tag unit, const Points& points) {
    kelvra::Level_List_Ptr list(make_list(points));
    return kelvra::unit_level_list_make(unit, list.get());
}

// The level at exactly `frequency`, NaN when absent (so a missing value never
// compares equal to anything).
inline double at(const kelvra::Level_List* list, std::uint16_t frequency) {
    double level = 0.0;
    if (kelvra::level_list_get(list, frequency, &level) != kelvra::STATUS_OK) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return level;
}

inline double at(const kelvra::Unit_Level_List* list, std::uint16_t frequency) {
    return at(list ? list->list : nullptr, frequency);
}

inline Points points_of(const kelvra::Level_List* list) {
    Points points;
    for (const kelvra::Element* e = kelvra::level_list_first(list); e;
         e = kelvra::level_list_next(list, e)) {
        points[e->frequency] = e->level;
    }
    return points;
}

// A client described per frequency. Defaults give, at every frequency:
// N 10, M 90, T 50 (SPL), H 20 (HL), U 110, hence D 60 and BOLT 100.
struct Hand_Client {
    Points normal_threshold = flat(10);
    Points normal_range = flat(90);
    Points threshold_spl = flat(50);
    Points threshold_hl = flat(20);
    Points ucl_spl = flat(110);
    std::int32_t client_type = kelvra::value_of(kelvra::Client_Type::CHILD);
    double speech_level = 65.0;
    double conversation_level = 55.0;
};

// A configuration with the client's lists set directly; D and BOLT follow
// from T and U as the configuration computes them.
inline kelvra::Fitting_Config* hand_config(const Hand_Client& c) {
    using namespace kelvra;
    Fitting_Config* config = fitting_config_create();
    if (config == nullptr) return nullptr;
    auto set_unit = [](Unit_Level_List*& field, Tag unit, const Points& points) {
        unit_level_list_free(field);
        field = make_unit(unit, points);
    };
    auto set_list = [](Level_List*& field, const Points& points) {
        level_list_free(field);
        field = make_list(points);
    };
    set_unit(config->normal_threshold_sf, unit_tag_SF(), c.normal_threshold);
    set_list(config->normal_dynamic_range, c.normal_range);
    set_unit(config->threshold_spl, unit_tag_reSPL(), c.threshold_spl);
    set_unit(config->threshold_spl_unsmoothed, unit_tag_reSPL(), c.threshold_spl);
    set_unit(config->threshold_hl, unit_tag_HL(), c.threshold_hl);
    set_unit(config->ucl_spl, unit_tag_reSPL(), c.ucl_spl);
    Points range, bolt;
    for (const auto& p : c.threshold_spl) {
        auto u = c.ucl_spl.find(p.first);
        if (u == c.ucl_spl.end()) continue;
        range[p.first] = std::fmax(u->second - p.second, 1.0);
    }
    for (const auto& p : c.ucl_spl) bolt[p.first] = p.second - 10.0;
    set_list(config->dynamic_range, range);
    set_list(config->bolt, bolt);
    fitting_config_set_client(config, c.client_type);
    config->speech_level = c.speech_level;
    config->conversation_level = c.conversation_level;
    return config;
}

inline kelvra_test::Table table(const std::string& name, const Points& points) {
    kelvra_test::Table t{name, {}};
    for (const auto& p : points) t.elements.emplace_back(p.first, p.second);
    return t;
}

// Flat reference tables: 0 dB HL is 10 dB SPL, the sound-field table 2 dB,
// the predicted UCL 102 dB SPL (normal UCL in sound field 100), speech
// spectra flat, compression-threshold line 0.5 x + 1 (a full cubic at 1000 Hz).
inline std::vector<kelvra_test::Table> flat_tables() {
    return {
        table("Tarvik5_Matrix_HL_RESPL", flat(10)),
        table("Tarvik5_Matrix_SFt0", flat(2)),
        table("UL_Constant", flat(102)),
        table("UL_Coeff1", flat(0)),
        table("UL_Coeff2", flat(0)),
        table("LTASS_Adult_Conversation", flat(50)),
        table("LTASS_Child_Conversation", flat(48)),
        table("LTASS_Adult_Soft", flat(42)),
        table("LTASS_Child_Soft", flat(40)),
        table("LTASS_Adult_Loud", flat(62)),
        table("LTASS_Child_Loud", flat(60)),
        table("LTASS_Child_Shout", flat(70)),
        table("LTASS_Adult_Shout", flat(70)),
        table("LTASS_70", flat(55)),
        table("FS_CT_CONSTANT", flat(1)),
        table("FS_CT_X", flat(0.5)),
        table("FS_CT_X2", flat(0, {{1000, 0.01}})),
        table("FS_CT_X3", flat(0, {{1000, 0.0001}})),
        table("Half_Average_Speech_BIF", flat(0.25, {{1000, 0.5}})),
    };
}

}  // namespace presc_test

#endif
