/*
 * Gives out the tags that identify record types, couplings, couplers and azimuths, and forwards
 * calls on a possibly null record to its virtual methods. A tag is the address of one constant
 * below, so comparing tags compares identity and not text. Reading a transform's values prefers
 * the list the record holds and falls back to a copy, kept in the caller's owner or scratch list.
 */
#include "transforms/typed_record.h"

#include "transforms/transform_lists.h"

namespace kelvra {
namespace {
const Tag_Def k_type_RECD{"RECD"};
const Tag_Def k_type_REDD{"REDD"};
const Tag_Def k_type_REUG{"REUG"};
const Tag_Def k_type_HL{"HL"};
const Tag_Def k_type_ABR{"ABR"};
const Tag_Def k_coupling_EARMOLD{"EARMOLD"};
const Tag_Def k_coupling_FOAMTIP{"FOAMTIP"};
const Tag_Def k_coupler_HA1{"HA1"};
const Tag_Def k_coupler_HA2{"HA2"};
const Tag_Def k_azimuth_0{"0"};
const Tag_Def k_azimuth_45{"45"};
const Tag_Def k_azimuth_90{"90"};
}  // namespace

Tag type_tag_RECD() { return &k_type_RECD; }
Tag type_tag_REDD() { return &k_type_REDD; }
Tag type_tag_REUG() { return &k_type_REUG; }
Tag type_tag_HL() { return &k_type_HL; }
Tag type_tag_ABR() { return &k_type_ABR; }
Tag coupling_tag_EARMOLD() { return &k_coupling_EARMOLD; }
Tag coupling_tag_FOAMTIP() { return &k_coupling_FOAMTIP; }
Tag coupler_tag_HA1() { return &k_coupler_HA1; }
Tag coupler_tag_HA2() { return &k_coupler_HA2; }
Tag azimuth_tag_0() { return &k_azimuth_0; }
Tag azimuth_tag_45() { return &k_azimuth_45; }
Tag azimuth_tag_90() { return &k_azimuth_90; }

Typed_Record* typed_record_clone(const Typed_Record* record) {
    return record != nullptr ? record->clone() : nullptr;
}

void typed_record_destroy(Typed_Record* record) {
    if (record != nullptr) record->destroy();
}

Level_List* transform_to_spl(const Typed_Record* record) {
    return record != nullptr ? record->to_spl() : nullptr;
}

Level_List* transform_values(const Typed_Record* record) {
    return record != nullptr ? record->values() : nullptr;
}

// When the record holds its list, `copy` is left untouched and the result belongs to the record;
// otherwise the result lives only as long as `copy` keeps it.
const Level_List* transform_values_read(const Typed_Record* record, Level_List_Ptr* copy) {
    if (record == nullptr) return nullptr;
    if (const Level_List* held = record->values_held()) return held;
    copy->reset(record->values());
    return copy->get();
}

Status Typed_Record::values_into(Level_List* out) const noexcept {
    Level_List_Ptr made(values());
    // Null from values() has two causes, told apart by the type: a transform ran out of memory,
    // while an audiogram record has no values.
    if (!made) return typed_record_is_transform(this) ? STATUS_OUT_OF_MEMORY : STATUS_NOT_POSSIBLE;
    return transform_list_assign(out, made.get());
}

const Level_List* transform_values_view(const Typed_Record* record, Level_List* scratch) {
    if (record == nullptr) return nullptr;
    if (const Level_List* held = record->values_held()) return held;
    // A partly written scratch list is not handed out: a failed write gives null.
    return record->values_into(scratch) == STATUS_OK ? scratch : nullptr;
}

Tag typed_record_type(const Typed_Record* record) {
    return record != nullptr ? record->type() : nullptr;
}

bool typed_record_is_transform(const Typed_Record* record) {
    const Tag t = typed_record_type(record);
    return t != nullptr && (t == type_tag_RECD() || t == type_tag_REDD() || t == type_tag_REUG());
}

}  // namespace kelvra
