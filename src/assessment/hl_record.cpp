// The "HL" audiogram record: behavioural thresholds from any transducer, with
// an optional measured UCL and bone-conduction thresholds.
#include "assessment/audiogram_record.h"
#include "assessment/audiogram_record_convert.h"
#include "assessment/ucl_prediction.h"

namespace kelvra {
namespace {

// `transform` and `transform_spl` form one state: the setters change both through
// audiogram_keep_transform, and clone() copies both. Replacing the transform alone would leave
// conversions adding the old transform's values. A null list means that quantity was not given.
struct HL_Data {
    Unit_Level_List_Ptr threshold_list;  // in the caller's unit
    Unit_Level_List_Ptr ucl_list;        // measured UCL
    Unit_Level_List_Ptr bone_list;       // bone conduction, read by the UCL prediction
    Typed_Record_Ptr transform;          // any transform type
    Level_List_Ptr transform_spl;        // its to_spl(), made when it was set
};

// Owns every list and record in `data`, so the *_held() accessors lend pointers that are good at
// most until that field is replaced or the record destroyed, while thresholds() and ucl() hand out
// lists the caller must free. The functions below reach `data` through a dynamic_cast to this
// class, which is how they refuse a record of another type.
class Hl_Record final : public Typed_Record {
  public:
    Hl_Record() noexcept : Typed_Record(type_tag_HL()) {}
    ~Hl_Record() override = default;

    // The new record goes to an owning pointer before anything is filled in, so each early return
    // frees it with whatever it already holds. The caller gets a complete copy or null.
    Typed_Record* clone() const noexcept override {
        Hl_Record* copy = mem_new<Hl_Record>();
        if (copy == nullptr) return nullptr;
        Typed_Record_Ptr owner(copy);
        if (audiogram_replace_list(copy->data.threshold_list, data.threshold_list.get()) !=
                STATUS_OK ||
            audiogram_replace_list(copy->data.ucl_list, data.ucl_list.get()) != STATUS_OK ||
            audiogram_replace_list(copy->data.bone_list, data.bone_list.get()) != STATUS_OK) {
            return nullptr;
        }
        if (data.transform) {
            copy->data.transform.reset(data.transform->clone());
            if (!copy->data.transform) return nullptr;
        }
        // Copied rather than made again from the cloned transform, so the clone converts with the
        // same values as its source.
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

    const Unit_Level_List* ucl_held() const noexcept override { return data.ucl_list.get(); }

    Unit_Level_List* ucl() const noexcept override { return ucl_from(nullptr); }

    // A measured UCL wins and `prepared` is then ignored. Otherwise the UCL is predicted from
    // `prepared`, or from thresholds prepared for the call when that is null, with the bone list
    // supplying the air-bone gap.
    Unit_Level_List* ucl_from(const Unit_Level_List* prepared) const noexcept override {
        if (data.ucl_list) return unit_level_list_copy(data.ucl_list.get());
        return predict_record_ucl(this, data.bone_list.get(), prepared);
    }

    Status thresholds_to_spl(Unit_Level_List* list) const noexcept override {
        return audiogram_convert_through(data.transform.get(), data.transform_spl.get(), list,
                                         nullptr);
    }

    // A UCL takes the same transform as the thresholds, with no correction subtracted: 90 in the
    // list and a transform value of 8 at that frequency give 98 dB SPL.
    Status ucl_to_spl(Unit_Level_List* list) const noexcept override {
        return audiogram_convert_through(data.transform.get(), data.transform_spl.get(), list,
                                         nullptr);
    }

    HL_Data data;
};

// `field` selects which of the lists to replace, so the setters share one set of checks. The
// caller keeps its `list`.
Status set_list(Typed_Record* record, Unit_Level_List_Ptr HL_Data::*field,
                const Unit_Level_List* list) {
    if (record == nullptr) return STATUS_MISSING;
    Hl_Record* hl = dynamic_cast<Hl_Record*>(record);
    if (hl == nullptr) return STATUS_NOT_POSSIBLE;
    return audiogram_replace_list(hl->data.*field, list);
}

// The HL record `record` to attach `transform` (any transform, or none) to:
// STATUS_OK with it in *hl, else the reason it is refused.
Status accepts(Typed_Record* record, const Typed_Record* transform, Hl_Record** hl) {
    if (record == nullptr) return STATUS_MISSING;
    *hl = dynamic_cast<Hl_Record*>(record);
    if (*hl == nullptr) return STATUS_NOT_POSSIBLE;
    // Tested before the callers copy or store anything, so a refusal leaves the attached transform
    // as it was. A null transform passes, which is how a caller detaches one.
    if (transform != nullptr && !typed_record_is_transform(transform)) return STATUS_NOT_POSSIBLE;
    return STATUS_OK;
}

// Moves the list in without a copy, so unlike set_list it cannot run out of memory. The list is
// passed by value: on a refusal it is freed, not handed back.
Status take_list(Typed_Record* record, Unit_Level_List_Ptr HL_Data::*field,
                 Unit_Level_List_Ptr list) {
    if (record == nullptr) return STATUS_MISSING;
    Hl_Record* hl = dynamic_cast<Hl_Record*>(record);
    if (hl == nullptr) return STATUS_NOT_POSSIBLE;
    hl->data.*field = std::move(list);
    return STATUS_OK;
}

}  // namespace

Typed_Record* hl_record_create() { return mem_new<Hl_Record>(); }

Status hl_set_thresholds(Typed_Record* record, const Unit_Level_List* list) {
    return set_list(record, &HL_Data::threshold_list, list);
}

Status hl_set_ucl(Typed_Record* record, const Unit_Level_List* list) {
    return set_list(record, &HL_Data::ucl_list, list);
}

Status hl_set_bone(Typed_Record* record, const Unit_Level_List* list) {
    return set_list(record, &HL_Data::bone_list, list);
}

Status hl_take_thresholds(Typed_Record* record, Unit_Level_List_Ptr list) {
    return take_list(record, &HL_Data::threshold_list, std::move(list));
}

Status hl_take_ucl(Typed_Record* record, Unit_Level_List_Ptr list) {
    return take_list(record, &HL_Data::ucl_list, std::move(list));
}

Status hl_take_bone(Typed_Record* record, Unit_Level_List_Ptr list) {
    return take_list(record, &HL_Data::bone_list, std::move(list));
}

Status hl_set_transform(Typed_Record* record, const Typed_Record* transform) {
    Hl_Record* hl = nullptr;
    const Status accepted = accepts(record, transform, &hl);
    if (accepted != STATUS_OK) return accepted;
    Typed_Record_Ptr copy;
    if (transform != nullptr) {
        // Cloned before the record is touched, so a shortage here leaves the old transform and its
        // values in place.
        copy.reset(transform->clone());
        if (!copy) return STATUS_OUT_OF_MEMORY;
    }
    return audiogram_keep_transform(hl->data.transform, hl->data.transform_spl, std::move(copy));
}

// The caller gives up `transform` even when the call fails, since the parameter owns it from the
// start.
Status hl_take_transform(Typed_Record* record, Typed_Record_Ptr transform) {
    Hl_Record* hl = nullptr;
    const Status accepted = accepts(record, transform.get(), &hl);
    if (accepted != STATUS_OK) return accepted;
    // Ownership moves only now, because accepts() needed the transform for its type check.
    return audiogram_keep_transform(hl->data.transform, hl->data.transform_spl,
                                    std::move(transform));
}

}  // namespace kelvra
