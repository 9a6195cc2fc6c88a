/*
 * Looks up fixed properties of a hearing-aid style in one constant table and hands them out as
 * tags, tables or RECD data. The public functions that need a property go through the row lookup,
 * directly or by way of another function here, so a style without a row ends in an empty result.
 * The two RECD level functions pick a coupler from the row, while the record function uses the
 * row's coupling to decide between a measured and a predicted RECD.
 */
#include "hearing_aid/style_data.h"

#include "store/named_tables.h"
#include "transforms/recd.h"
#include "transforms/typed_record.h"

namespace kelvra {
namespace {

enum class Coupling { EARMOLD, FOAMTIP };
enum class Coupler { HA1, HA2 };

struct Style_Row {
    Table mle_table;
    Coupling coupling;
    Coupler coupler;
    bool depth;  // the depth correction applies
};

// Indexed by the Style value.
const Style_Row k_styles[value_of(Style::LAST) + 1] = {
    {Table::MLE_BTE, Coupling::EARMOLD, Coupler::HA2, false},      // behind the ear
    {Table::MLE_ITC, Coupling::FOAMTIP, Coupler::HA1, false},      // in the canal
    {Table::MLE_ITE, Coupling::FOAMTIP, Coupler::HA1, false},      // in the ear
    {Table::MLE_BODY, Coupling::EARMOLD, Coupler::HA1, false},     // body worn
    {Table::MLE_CIC_DEEP, Coupling::FOAMTIP, Coupler::HA1, true},  // deep completely-in-canal
    {Table::MLE_CIC_SHALLOW, Coupling::FOAMTIP, Coupler::HA1,
     false},                                                   // shallow completely-in-canal
    {Table::MLE_BTE, Coupling::FOAMTIP, Coupler::HA1, true},   // BTE with deep foam tip
    {Table::MLE_BTE, Coupling::FOAMTIP, Coupler::HA1, false},  // BTE with foam tip
};

// The pointer is into the constant table, so it stays valid and is not to be freed. The order of
// the rows must follow the Style values.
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

// A default-constructed Level_Table stands for "none" here and in style_depth_correction.
Level_Table style_mle(Style style) {
    const Style_Row* r = row(style);
    if (r == nullptr) return Level_Table();
    return Level_Table(r->mle_table);
}

Level_Table style_depth_correction(Style style) {
    const Style_Row* r = row(style);
    if (r == nullptr || !r->depth) return Level_Table();
    return Level_Table(Table::CIC_DEPTH_CORRECTION);
}

Typed_Record* style_recd_record(std::uint16_t age, Style style, const Typed_Record* recd) {
    const Tag coupling = style_coupling(style);
    if (coupling == nullptr) return nullptr;
    Tag measured = nullptr;
    // The type is tested before recd_coupling is asked, and tags are compared by identity. For
    // style 1 the coupling is FOAMTIP, so a RECD measured with EARMOLD is passed over and the
    // predicted one for the age is used.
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

const Level_List* style_recd_coupler_view(const Typed_Record* recd, Style style,
                                          Level_List* scratch) {
    const Tag coupler = style_coupler(style);
    if (coupler == nullptr) return nullptr;
    return recd_view(recd, coupler, scratch);
}

}  // namespace kelvra
