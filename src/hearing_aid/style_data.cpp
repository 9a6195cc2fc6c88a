#include "hearing_aid/style_data.h"

#include "store/named_tables.h"
#include "transforms/recd.h"
#include "transforms/typed_record.h"

namespace kelvra {
namespace {

enum class Coupling { EARMOLD, FOAMTIP };
enum class Coupler { HA1, HA2 };

struct Style_Row {
    const char* mle_table;
    Coupling coupling;
    Coupler coupler;
    const char* depth_table;  // or null
};

const char* const k_depth = "CIC_depth_correction";

// Indexed by the Style value.
const Style_Row k_styles[value_of(Style::LAST) + 1] = {
    {"BTE_MLE", Coupling::EARMOLD, Coupler::HA2, nullptr},          // behind the ear
    {"ITC_MLE", Coupling::FOAMTIP, Coupler::HA1, nullptr},          // in the canal
    {"ITE_MLE", Coupling::FOAMTIP, Coupler::HA1, nullptr},          // in the ear
    {"BODY_MLE", Coupling::EARMOLD, Coupler::HA1, nullptr},         // body worn
    {"CIC_DEEP_MLE", Coupling::FOAMTIP, Coupler::HA1, k_depth},     // deep completely-in-canal
    {"CIC_SHALLOW_MLE", Coupling::FOAMTIP, Coupler::HA1, nullptr},  // shallow completely-in-canal
    {"BTE_MLE", Coupling::FOAMTIP, Coupler::HA1, k_depth},          // BTE with deep foam tip
    {"BTE_MLE", Coupling::FOAMTIP, Coupler::HA1, nullptr},          // BTE with foam tip
};

const Style_Row* row(Style style) {
    return value_of(style) <= value_of(Style::LAST) ? &k_styles[value_of(style)] : nullptr;
}

}  // namespace

Tag style_coupling(Style style) {
    const Style_Row* r = row(style);
    if (r == nullptr) return nullptr;
    return r->coupling == Coupling::EARMOLD ? coupling_tag_EARMOLD() : coupling_tag_FOAMTIP();
}

Tag style_coupler(Style style) {
    const Style_Row* r = row(style);
    if (r == nullptr) return nullptr;
    return r->coupler == Coupler::HA2 ? coupler_tag_HA2() : coupler_tag_HA1();
}

const char* style_mle_table_name(Style style) {
    const Style_Row* r = row(style);
    return r != nullptr ? r->mle_table : nullptr;
}

const char* style_depth_table_name(Style style) {
    const Style_Row* r = row(style);
    return r != nullptr ? r->depth_table : nullptr;
}

Level_List* style_mle(Style style) {
    const char* name = style_mle_table_name(style);
    return name != nullptr ? find_level_table(name) : nullptr;
}

Level_List* style_depth_correction(Style style) {
    const char* name = style_depth_table_name(style);
    return name != nullptr ? find_level_table(name) : nullptr;
}

Typed_Record* style_recd_record(std::uint16_t age, Style style, const Typed_Record* recd) {
    const Tag coupling = style_coupling(style);
    if (coupling == nullptr) return nullptr;
    Tag measured = nullptr;
    if (recd != nullptr && typed_record_type(recd) == type_tag_RECD() &&
        recd_coupling(recd, &measured) == STATUS_OK && measured == coupling) {
        return typed_record_clone(recd);
    }
    return recd_predicted(age, coupling);
}

Level_List* style_recd_coupler(const Typed_Record* recd, Style style) {
    const Tag coupler = style_coupler(style);
    if (coupler == nullptr) return nullptr;
    return coupler == coupler_tag_HA2() ? recd_ha2(recd) : recd_ha1(recd);
}

}  // namespace kelvra
