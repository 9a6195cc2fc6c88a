/*
 * Converts audiogram lists to ear-canal SPL and holds the storage helpers and null-tolerant entry
 * points for audiogram records. A record's own conversion method calls audiogram_convert_through
 * with its transform, which rewrites the list in place. The cached to_spl list is replaced
 * together with its transform by audiogram_keep_transform, so the two stay a matching pair.
 */
#include "assessment/audiogram_record.h"

#include "assessment/audiogram_record_convert.h"

namespace kelvra {

// For callers with no cached to_spl list: the null makes the other overload build one for this
// call.
Status audiogram_convert_through(const Typed_Record* transform, Unit_Level_List* list,
                                 const Level_List* correction) {
    return audiogram_convert_through(transform, nullptr, list, correction);
}

Status audiogram_convert_through(const Typed_Record* transform, const Level_List* to_spl,
                                 Unit_Level_List* list, const Level_List* correction) {
    if (transform == nullptr) return STATUS_NOT_POSSIBLE;
    if (list == nullptr || list->list == nullptr) return STATUS_MISSING;
    Level_List_Ptr made;
    if (to_spl == nullptr) {
        if (!typed_record_is_transform(transform)) return STATUS_NOT_POSSIBLE;
        // A transform record gives no to_spl only when memory runs out.
        made.reset(transform->to_spl());
        // All failures return before the first write, so a failed conversion leaves the list
        // unchanged.
        if (!made) return STATUS_OUT_OF_MEMORY;
        to_spl = made.get();
    }
    // Converted in place: a level is written at or before the place it was
    // read from, in the same order, so no new list is needed.
    Level_List* levels = list->list;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < levels->count; ++i) {
        const Element e = levels->elements[i];
        double t = 0.0;
        // A frequency missing from the transform, or from a given correction, is dropped. If the
        // second of three is missing, the third moves to index 1, index 2 is zeroed and the count
        // becomes 2.
        if (level_list_get(to_spl, e.frequency, &t) != STATUS_OK) continue;
        double c = 0.0;
        if (correction != nullptr && level_list_get(correction, e.frequency, &c) != STATUS_OK) {
            continue;
        }
        Element& slot = levels->elements[kept++];
        slot = Element{};
        slot.frequency = e.frequency;
        // For example, level 40 with transform 6 and correction 10 gives 36.
        slot.level = e.level + t - c;
    }
    // Free slots stay zero, as in any list.
    for (std::uint32_t i = kept; i < levels->count; ++i) levels->elements[i] = Element{};
    levels->count = kept;
    // The old overall level belonged to the levels before conversion, so it no longer applies.
    levels->overall = ENGINE_NO_LEVEL;
    list->unit = unit_tag_reSPL();
    return STATUS_OK;
}

Status audiogram_keep_transform(Typed_Record_Ptr& field, Level_List_Ptr& spl_field,
                                Typed_Record_Ptr transform) {
    if (!transform) {
        field.reset();
        spl_field.reset();
        return STATUS_OK;
    }
    // Built before either field changes, so running out of memory keeps the old pair intact.
    Level_List_Ptr spl(transform->to_spl());
    if (!spl) return STATUS_OUT_OF_MEMORY;
    spl_field = std::move(spl);
    field = std::move(transform);
    return STATUS_OK;
}

Status audiogram_replace_list(Unit_Level_List_Ptr& field, const Unit_Level_List* list) {
    if (list == nullptr) {
        field.reset();
        return STATUS_OK;
    }
    // Copying first keeps the old list on failure and also allows `list` to be the one the field
    // already holds.
    Unit_Level_List_Ptr copy(unit_level_list_copy(list));
    if (!copy) return STATUS_OUT_OF_MEMORY;
    field = std::move(copy);
    return STATUS_OK;
}

Unit_Level_List* audiogram_thresholds(const Typed_Record* record) {
    return record != nullptr ? record->thresholds() : nullptr;
}

Unit_Level_List* audiogram_ucl(const Typed_Record* record) {
    return record != nullptr ? record->ucl() : nullptr;
}

Unit_Level_List* audiogram_ucl_from(const Typed_Record* record, const Unit_Level_List* prepared) {
    return record != nullptr ? record->ucl_from(prepared) : nullptr;
}

Status audiogram_thresholds_to_spl(const Typed_Record* record, Unit_Level_List* list) {
    return record != nullptr ? record->thresholds_to_spl(list) : STATUS_NOT_POSSIBLE;
}

Status audiogram_ucl_to_spl(const Typed_Record* record, Unit_Level_List* list) {
    return record != nullptr ? record->ucl_to_spl(list) : STATUS_NOT_POSSIBLE;
}

}  // namespace kelvra
