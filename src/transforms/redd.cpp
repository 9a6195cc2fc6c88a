/*
 * Builds and serves REDD records, which hold a list of values and an optional reference.
 * redd_average fills both from tables, and to_spl adds them frequency by frequency.
 * redd_set_measured puts a measured list in place of the values and drops the reference, so from
 * then on to_spl returns the measured values alone.
 */
#include "transforms/redd.h"

#include "levels/frequency_grids.h"
#include "store/named_tables.h"
#include "transforms/transform_lists.h"

namespace kelvra {
namespace {

// The average REDD the prediction takes.
constexpr Table kAverage = Table::REDD_AVERAGE;

struct REDD_Data {
    Kept_List values;     // "6cct", or the measured REDD; none when missing
    Kept_List reference;  // "TDH_IEC318"; none when missing or measured
};

class Redd_Record final : public Typed_Record {
  public:
    Redd_Record() noexcept : Typed_Record(type_tag_REDD()) {}
    ~Redd_Record() override = default;

    Typed_Record* clone() const noexcept override {
        Redd_Record* copy = mem_new<Redd_Record>();
        if (copy == nullptr) return nullptr;
        // The owner destroys the half-filled copy when either list fails to copy, so a caller gets
        // a full clone or null.
        Typed_Record_Ptr owner(copy);
        if (!copy->data.values.copy_from(data.values)) return nullptr;
        if (!copy->data.reference.copy_from(data.reference)) return nullptr;
        return owner.release();
    }

    void destroy() noexcept override { mem_delete(this); }

    // The REDD alone where the reference lacks a frequency (or is gone).
    Level_List* to_spl() const noexcept override {
        Level_List_Ptr out(level_list_create());
        if (!out) return nullptr;
        // Only the valid frequencies are read, so a value held at another one does not reach the
        // result. With 10 in the values and 5 in the reference the sum is 15; without the
        // reference entry it stays 10, where transform_list_sum_valid would leave the frequency
        // out.
        for (int i = 0; i < kelvra::ALL_VALID_FREQUENCY_COUNT; ++i) {
            const std::uint16_t f = kelvra::ALL_VALID_FREQUENCIES[i];
            double v = 0.0;
            if (level_list_get(data.values.get(), f, &v) != STATUS_OK) continue;
            double r = 0.0;
            if (level_list_get(data.reference.get(), f, &r) == STATUS_OK) v += r;
            if (level_list_set(out.get(), f, v) != STATUS_OK) return nullptr;
        }
        return out.release();
    }

    Level_List* values() const noexcept override {
        return transform_list_copy_or_empty(data.values.get());
    }

    // Lent, not copied: the record keeps ownership, and redd_set_measured replaces the list behind
    // this pointer.
    const Level_List* values_held() const noexcept override { return data.values.get(); }

    REDD_Data data;
};

}  // namespace

Status redd_average_into(Level_List* out) {
    const Level_Table values(kAverage);
    return transform_list_assign(out, values.get());
}

Typed_Record* redd_average() {
    Redd_Record* record = mem_new<Redd_Record>();
    if (record == nullptr) return nullptr;
    Typed_Record_Ptr owner(record);
    record->data.values.keep_table(kAverage);
    record->data.reference.keep_table(Table::HEADPHONE_REFERENCE);
    return owner.release();
}

Status redd_set_measured(Typed_Record* record, const Level_List* list) {
    if (record == nullptr || list == nullptr) return STATUS_MISSING;
    Redd_Record* redd = dynamic_cast<Redd_Record*>(record);
    if (redd == nullptr) return STATUS_NOT_POSSIBLE;
    // The copy is made before the record is touched, so running out of memory leaves both old
    // lists in place.
    Level_List_Ptr copy(transform_list_measured(list));
    if (!copy) return STATUS_OUT_OF_MEMORY;
    redd->data.reference.reset();
    redd->data.values.own(std::move(copy));
    return STATUS_OK;
}

}  // namespace kelvra
