// The "ABR" audiogram record: evoked-response thresholds in nHL or eHL, with
// the nHL-to-eHL correction and an insert-earphone RECD.
#include "assessment/audiogram_record.h"
#include "assessment/audiogram_record_convert.h"
#include "assessment/ucl_prediction.h"
#include "store/named_tables.h"
#include "transforms/transform_lists.h"

namespace kelvra {
namespace {

struct ABR_Data {
    Unit_Level_List_Ptr threshold_list;  // nHL, eHL or another unit
    Kept_List correction;                // nHL minus eHL; none when missing
    Typed_Record_Ptr transform;          // a RECD
    Level_List_Ptr transform_spl;        // its to_spl(), made when it was set
};

class Abr_Record final : public Typed_Record {
  public:
    Abr_Record() noexcept : Typed_Record(type_tag_ABR()) {}
    ~Abr_Record() override = default;

    Typed_Record* clone() const noexcept override {
        Abr_Record* copy = mem_new<Abr_Record>();
        if (copy == nullptr) return nullptr;
        Typed_Record_Ptr owner(copy);
        if (audiogram_replace_list(copy->data.threshold_list, data.threshold_list.get()) !=
            STATUS_OK) {
            return nullptr;
        }
        if (!copy->data.correction.copy_from(data.correction)) return nullptr;
        if (data.transform) {
            copy->data.transform.reset(data.transform->clone());
            if (!copy->data.transform) return nullptr;
        }
        if (data.transform_spl) {
            copy->data.transform_spl.reset(level_list_copy(data.transform_spl.get()));
            if (!copy->data.transform_spl) return nullptr;
        }
        return owner.release();
    }

    void destroy() noexcept override { mem_delete(this); }

    const Typed_Record* transform_held() const noexcept override { return data.transform.get(); }

    Unit_Level_List* thresholds() const noexcept override {
        return unit_level_list_copy(data.threshold_list.get());
    }

    const Unit_Level_List* thresholds_held() const noexcept override {
        return data.threshold_list.get();
    }

    // Evoked responses carry no bone conduction: no air-bone gap.
    Unit_Level_List* ucl() const noexcept override { return ucl_from(nullptr); }

    Unit_Level_List* ucl_from(const Unit_Level_List* prepared) const noexcept override {
        return predict_record_ucl(this, nullptr, prepared);
    }

    // nHL becomes eHL by subtracting the correction, then ear-canal SPL through
    // the RECD like an insert-earphone hearing level. Without a correction nHL
    // levels cannot be converted and the list is left as it was.
    Status thresholds_to_spl(Unit_Level_List* list) const noexcept override {
        if (!data.transform) return STATUS_NOT_POSSIBLE;
        if (list == nullptr) return STATUS_MISSING;
        if (list->unit != unit_tag_nHL()) {
            return audiogram_convert_through(data.transform.get(), data.transform_spl.get(), list,
                                             nullptr);
        }
        if (!data.correction) return STATUS_NOT_POSSIBLE;
        return audiogram_convert_through(data.transform.get(), data.transform_spl.get(), list,
                                         data.correction.get());
    }

    Status ucl_to_spl(Unit_Level_List*) const noexcept override { return STATUS_NOT_POSSIBLE; }

    ABR_Data data;
};

Abr_Record* as_abr(Typed_Record* record) { return dynamic_cast<Abr_Record*>(record); }

}  // namespace

Typed_Record* abr_record_create() {
    Abr_Record* record = mem_new<Abr_Record>();
    if (record == nullptr) return nullptr;
    Typed_Record_Ptr owner(record);
    record->data.correction.keep_table(Table::NHL_TO_EHL);
    return owner.release();
}

Status abr_set_thresholds(Typed_Record* record, const Unit_Level_List* list) {
    if (record == nullptr) return STATUS_MISSING;
    Abr_Record* abr = as_abr(record);
    if (abr == nullptr) return STATUS_NOT_POSSIBLE;
    return audiogram_replace_list(abr->data.threshold_list, list);
}

Status abr_take_thresholds(Typed_Record* record, Unit_Level_List_Ptr list) {
    if (record == nullptr) return STATUS_MISSING;
    Abr_Record* abr = as_abr(record);
    if (abr == nullptr) return STATUS_NOT_POSSIBLE;
    abr->data.threshold_list = std::move(list);
    return STATUS_OK;
}

Status abr_set_correction(Typed_Record* record, const Level_List* correction) {
    if (record == nullptr) return STATUS_MISSING;
    Abr_Record* abr = as_abr(record);
    if (abr == nullptr) return STATUS_NOT_POSSIBLE;
    if (correction == nullptr) {
        abr->data.correction.reset();
        return STATUS_OK;
    }
    Level_List_Ptr copy(transform_list_measured(correction));
    if (!copy) return STATUS_OUT_OF_MEMORY;
    abr->data.correction.own(std::move(copy));
    return STATUS_OK;
}

namespace {

// The ABR record `record` to attach `transform` (a RECD, or none) to:
// STATUS_OK with it in *abr, else the reason it is refused.
Status accepts(Typed_Record* record, const Typed_Record* transform, Abr_Record** abr) {
    if (record == nullptr) return STATUS_MISSING;
    *abr = as_abr(record);
    if (*abr == nullptr) return STATUS_NOT_POSSIBLE;
    if (transform != nullptr && transform->type() != type_tag_RECD()) return STATUS_NOT_POSSIBLE;
    return STATUS_OK;
}

}  // namespace

Status abr_set_transform(Typed_Record* record, const Typed_Record* transform) {
    Abr_Record* abr = nullptr;
    const Status accepted = accepts(record, transform, &abr);
    if (accepted != STATUS_OK) return accepted;
    Typed_Record_Ptr copy;
    if (transform != nullptr) {
        copy.reset(transform->clone());
        if (!copy) return STATUS_OUT_OF_MEMORY;
    }
    return audiogram_keep_transform(abr->data.transform, abr->data.transform_spl, std::move(copy));
}

Status abr_take_transform(Typed_Record* record, Typed_Record_Ptr transform) {
    Abr_Record* abr = nullptr;
    const Status accepted = accepts(record, transform.get(), &abr);
    if (accepted != STATUS_OK) return accepted;
    return audiogram_keep_transform(abr->data.transform, abr->data.transform_spl,
                                    std::move(transform));
}

}  // namespace kelvra
