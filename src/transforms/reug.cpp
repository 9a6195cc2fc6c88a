#include "transforms/reug.h"

#include "store/named_tables.h"
#include "transforms/transform_lists.h"

namespace kelvra {
namespace {

struct REUG_Data {
    std::uint16_t age = 0;
    Tag azimuth = nullptr;
    Level_List_Ptr reference;  // "RETSPL_LS" + azimuth; null when missing
    Level_List_Ptr values;     // age-group table or measured REUG; null when missing
};

// Suffix of the age-group table for an age in months.
const char* reug_age_group(std::uint16_t age) {
    if (age <= 1) return "_Newborn";
    if (age <= 6) return "_Months4";
    if (age <= 12) return "_Months9";
    if (age <= 24) return "_Months14";
    if (age <= 36) return "_Months37";
    return "_Adult";
}

class Reug_Record final : public Typed_Record {
  public:
    Reug_Record() noexcept : Typed_Record(type_tag_REUG()) {}
    ~Reug_Record() override = default;

    Typed_Record* clone() const noexcept override {
        Reug_Record* copy = mem_new<Reug_Record>();
        if (copy == nullptr) return nullptr;
        Typed_Record_Ptr owner(copy);
        copy->data.age = data.age;
        copy->data.azimuth = data.azimuth;
        if (!transform_list_clone(copy->data.reference, data.reference)) return nullptr;
        if (!transform_list_clone(copy->data.values, data.values)) return nullptr;
        return owner.release();
    }

    void destroy() noexcept override { mem_delete(this); }

    Level_List* to_spl() const noexcept override {
        return transform_list_sum_valid(data.values.get(), data.reference.get());
    }

    Level_List* values() const noexcept override {
        return transform_list_copy_or_empty(data.values.get());
    }

    REUG_Data data;
};

}  // namespace

Typed_Record* reug_predicted(std::uint16_t age, Tag azimuth) {
    Reug_Record* record = mem_new<Reug_Record>();
    if (record == nullptr) return nullptr;
    Typed_Record_Ptr owner(record);
    record->data.age = age;
    record->data.azimuth = azimuth;
    char name[TABLE_NAME_SIZE];
    transform_table_name(name, "RETSPL_LS", tag_name(azimuth), nullptr);
    if (!load_level_table(name, &record->data.reference)) return nullptr;
    transform_table_name(name, "_1_3_Band_SFt", tag_name(azimuth), reug_age_group(age));
    if (!load_level_table(name, &record->data.values)) return nullptr;
    return owner.release();
}

Status reug_set_measured(Typed_Record* record, const Level_List* list) {
    if (record == nullptr || list == nullptr) return STATUS_MISSING;
    Reug_Record* reug = dynamic_cast<Reug_Record*>(record);
    if (reug == nullptr) return STATUS_NOT_POSSIBLE;
    Level_List_Ptr copy(transform_list_measured(list));
    if (!copy) return STATUS_NOT_POSSIBLE;
    reug->data.values = std::move(copy);
    return STATUS_OK;
}

Status reug_azimuth(const Typed_Record* record, Tag* azimuth) {
    if (record == nullptr) return STATUS_MISSING;
    const Reug_Record* reug = dynamic_cast<const Reug_Record*>(record);
    if (reug == nullptr || azimuth == nullptr) return STATUS_NOT_POSSIBLE;
    *azimuth = reug->data.azimuth;
    return STATUS_OK;
}

}  // namespace kelvra
