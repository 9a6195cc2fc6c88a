/*
 * Builds and serves REUG records, which pair a gain list with the loudspeaker reference of one
 * azimuth. A prediction picks the reference by azimuth and the gain table by azimuth and age
 * group; to_spl then sums the two at the frequencies both hold. A measurement replaces only the
 * gains, so the reference chosen at creation still counts in later sums. reug_predicted_into gives
 * the predicted gains without building a record.
 */
#include "transforms/reug.h"

#include "store/named_tables.h"
#include "transforms/transform_lists.h"

namespace kelvra {
namespace {

struct REUG_Data {
    std::uint16_t age = 0;
    Tag azimuth = nullptr;
    Kept_List reference;  // loudspeaker reference of the azimuth; none when missing
    Kept_List values;     // age-group table or measured REUG; none when missing
};

// The age group of an age in months: newborn, 4, 9, 14 and 37 months, adult.
unsigned reug_age_group(std::uint16_t age) {
    // Each bound belongs to its own group and the tests run upwards: 12 months gives group 2, 13
    // months group 3. The result is the age_group that reug_table counts with.
    if (age <= 1) return 0;
    if (age <= 6) return 1;
    if (age <= 12) return 2;
    if (age <= 24) return 3;
    if (age <= 36) return 4;
    return 5;
}

// 0, 1 and 2 for the azimuths 0, 45 and 90 degrees; false for another tag.
bool azimuth_number(Tag azimuth, unsigned* number) {
    // The order of this array is the numbering that loudspeaker_reference_table and reug_table
    // expect, so it must follow their enumerators. `number` is left untouched when no tag matches.
    const Tag azimuths[] = {azimuth_tag_0(), azimuth_tag_45(), azimuth_tag_90()};
    for (unsigned i = 0; i < 3; ++i) {
        if (azimuth == azimuths[i]) {
            *number = i;
            return true;
        }
    }
    return false;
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
        if (!copy->data.reference.copy_from(data.reference)) return nullptr;
        if (!copy->data.values.copy_from(data.values)) return nullptr;
        return owner.release();
    }

    void destroy() noexcept override { mem_delete(this); }

    // A frequency missing from either list is left out, and a record without one of the lists
    // gives an empty result, not null.
    Level_List* to_spl() const noexcept override {
        return transform_list_sum_valid(data.values.get(), data.reference.get());
    }

    Level_List* values() const noexcept override {
        return transform_list_copy_or_empty(data.values.get());
    }

    const Level_List* values_held() const noexcept override { return data.values.get(); }

    REUG_Data data;
};

}  // namespace

Typed_Record* reug_predicted(std::uint16_t age, Tag azimuth) {
    Reug_Record* record = mem_new<Reug_Record>();
    if (record == nullptr) return nullptr;
    Typed_Record_Ptr owner(record);
    record->data.age = age;
    record->data.azimuth = azimuth;
    // An azimuth without tables of its own leaves both lists missing.
    unsigned at = 0;
    // The record is still returned, with its age and azimuth set; its sums and values then come
    // out empty.
    if (!azimuth_number(azimuth, &at)) return owner.release();
    record->data.reference.keep_table(loudspeaker_reference_table(at));
    record->data.values.keep_table(reug_table(at, reug_age_group(age)));
    return owner.release();
}

Status reug_predicted_into(std::uint16_t age, Tag azimuth, Level_List* out) {
    unsigned at = 0;
    // Assigning from null empties `out`, so earlier contents do not pass for a prediction.
    if (!azimuth_number(azimuth, &at)) return transform_list_assign(out, nullptr);
    const Level_Table values(reug_table(at, reug_age_group(age)));
    return transform_list_assign(out, values.get());
}

Status reug_set_measured(Typed_Record* record, const Level_List* list) {
    if (record == nullptr || list == nullptr) return STATUS_MISSING;
    Reug_Record* reug = dynamic_cast<Reug_Record*>(record);
    if (reug == nullptr) return STATUS_NOT_POSSIBLE;
    // Copied and resampled first, so a failure leaves the previous values in the record.
    Level_List_Ptr copy(transform_list_measured(list));
    if (!copy) return STATUS_OUT_OF_MEMORY;
    reug->data.values.own(std::move(copy));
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
