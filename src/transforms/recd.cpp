#include "transforms/recd.h"

#include <cmath>

#include "levels/frequency_grids.h"
#include "levels/local_level_list.h"
#include "store/named_tables.h"
#include "transforms/transform_lists.h"

namespace kelvra {
namespace {

// From this age on the prediction is the adult average.
constexpr std::uint16_t RECD_ADULT_AGE_MONTHS = 120;

struct RECD_Data {
    std::uint16_t age = 0;
    Tag coupling = nullptr;
    Tag coupler = nullptr;
    Kept_List reference;  // "RE_TO_SPL_ER3", HA1; none when missing
    // The RECD, referenced to `coupler`: inside the record, which is then one
    // allocation (a RECD holds at most the valid frequencies).
    Level_List values;
};

// Writes into `out` (emptied first) values(f) + sign * D(f) at each
// frequency of the values that D holds, with D the HA2-minus-HA1 table; empty
// when D is missing. STATUS_OUT_OF_MEMORY when `out` cannot grow.
Status shift_coupler_into(const Level_List* values, double sign, Level_List* out) {
    if (out == nullptr) return STATUS_MISSING;
    level_list_clear(out);
    const Level_Table difference(Table::HA1_TO_HA2);
    if (!difference || values == nullptr) return STATUS_OK;
    // Both lists ascend: one walk through each finds the common frequencies.
    const Level_List* d = difference.get();
    std::uint32_t j = 0;
    for (std::uint32_t i = 0; i < values->count && j < d->count; ++i) {
        const Element& e = values->elements[i];
        while (j < d->count && d->elements[j].frequency < e.frequency) ++j;
        if (j == d->count || d->elements[j].frequency != e.frequency) continue;
        const Status status =
            level_list_set(out, e.frequency, e.level + sign * d->elements[j].level);
        if (status != STATUS_OK) return status;
    }
    return STATUS_OK;
}

// The same into a new list, or null when memory runs out.
Level_List* shift_coupler(const Level_List* values, double sign) {
    Level_List_Ptr out(level_list_create());
    if (!out || shift_coupler_into(values, sign, out.get()) != STATUS_OK) return nullptr;
    return out.release();
}

class Recd_Record final : public Typed_Record {
  public:
    // An empty list inside the record takes no memory of its own.
    Recd_Record() noexcept : Typed_Record(type_tag_RECD()) { level_list_init(&data.values); }
    ~Recd_Record() override { level_list_release(&data.values); }
    Recd_Record(const Recd_Record&) = delete;
    Recd_Record& operator=(const Recd_Record&) = delete;

    Typed_Record* clone() const noexcept override {
        Recd_Record* copy = mem_new<Recd_Record>();
        if (copy == nullptr) return nullptr;
        Typed_Record_Ptr owner(copy);
        copy->data.age = data.age;
        copy->data.coupling = data.coupling;
        copy->data.coupler = data.coupler;
        if (!copy->data.reference.copy_from(data.reference)) return nullptr;
        if (transform_list_assign(&copy->data.values, &data.values) != STATUS_OK) return nullptr;
        return owner.release();
    }

    void destroy() noexcept override { mem_delete(this); }

    Level_List* to_spl() const noexcept override {
        Local_Level_List scratch;
        const Level_List* ha1 = view(coupler_tag_HA1(), scratch.get());
        if (ha1 == nullptr) return nullptr;
        return transform_list_sum_valid(data.reference.get(), ha1);
    }

    Level_List* values() const noexcept override { return ha1_view(); }

    Status values_into(Level_List* out) const noexcept override {
        if (data.coupler == coupler_tag_HA1()) return transform_list_assign(out, &data.values);
        return shift_coupler_into(&data.values, -1.0, out);
    }

    // The values referenced to `coupler` (HA1 or HA2): the record's own list
    // when they are held so (an empty list stands in for none), else shifted
    // into `scratch`; null when memory runs out.
    const Level_List* view(Tag coupler, Level_List* scratch) const noexcept {
        if (data.coupler == coupler) return &data.values;
        const double sign = coupler == coupler_tag_HA2() ? +1.0 : -1.0;
        return shift_coupler_into(&data.values, sign, scratch) == STATUS_OK ? scratch : nullptr;
    }

    const Level_List* values_held() const noexcept override {
        return data.coupler == coupler_tag_HA1() ? &data.values : nullptr;
    }

    Level_List* ha1_view() const noexcept {
        if (data.coupler == coupler_tag_HA1()) {
            return level_list_copy(&data.values);
        }
        return shift_coupler(&data.values, -1.0);
    }

    Level_List* ha2_view() const noexcept {
        if (data.coupler == coupler_tag_HA2()) {
            return level_list_copy(&data.values);
        }
        return shift_coupler(&data.values, +1.0);
    }

    RECD_Data data;
};

// Gives null for a null record as well as for one of another type, so callers need a single test.
Recd_Record* as_recd(Typed_Record* record) { return dynamic_cast<Recd_Record*>(record); }
const Recd_Record* as_recd(const Typed_Record* record) {
    return dynamic_cast<const Recd_Record*>(record);
}

}  // namespace

Status recd_age_regression_into(std::uint16_t age, Tag coupling, Level_List* out) {
    if (out == nullptr) return STATUS_MISSING;
    level_list_clear(out);
    // A coupling without tables of its own predicts nothing.
    if (coupling != coupling_tag_EARMOLD() && coupling != coupling_tag_FOAMTIP()) {
        return STATUS_OK;
    }
    const bool earmold = coupling == coupling_tag_EARMOLD();
    const Level_Table slope(recd_regression_table(earmold, Recd_Regression::IN_COEFFICIENT));
    const Level_Table constant(recd_regression_table(earmold, Recd_Regression::CONSTANT));
    const Level_Table adult(recd_regression_table(earmold, Recd_Regression::AVERAGE_ADULT));
    if (!slope || !constant || !adult) return STATUS_OK;

    // A newborn (0 months) is predicted as at 1 month, where ln(age) is 0, so
    // the regression never takes the logarithm of zero.
    const double log_age = std::log(static_cast<double>(age == 0 ? 1 : age));
    for (int i = 0; i < kelvra::ALL_VALID_FREQUENCY_COUNT; ++i) {
        const std::uint16_t f = kelvra::ALL_VALID_FREQUENCIES[i];
        double level = 0.0;
        if (level_list_get(adult.get(), f, &level) != STATUS_OK) continue;
        if (age < RECD_ADULT_AGE_MONTHS) {
            double k = 0.0;
            double c = 0.0;
            if (level_list_get(slope.get(), f, &k) != STATUS_OK ||
                level_list_get(constant.get(), f, &c) != STATUS_OK) {
                continue;
            }
            const double r = log_age * k + c;
            if (r > level) level = r;
        }
        const Status set = level_list_set(out, f, level);
        if (set != STATUS_OK) return set;
    }
    if (level_list_count(out) >= 2) return level_list_resample_all(out);
    return STATUS_OK;
}

Level_List* recd_age_regression(std::uint16_t age, Tag coupling) {
    Level_List_Ptr out(level_list_create());
    if (!out || recd_age_regression_into(age, coupling, out.get()) != STATUS_OK) return nullptr;
    return out.release();
}

const Level_List* recd_predicted_view(std::uint16_t age, Tag coupling, Tag coupler,
                                      Level_List* scratch) {
    if (coupler != coupler_tag_HA1() && coupler != coupler_tag_HA2()) return nullptr;
    // The prediction is referenced to HA2.
    if (recd_age_regression_into(age, coupling, scratch) != STATUS_OK) return nullptr;
    if (coupler == coupler_tag_HA2()) return scratch;
    Local_Level_List ha2;
    if (transform_list_assign(ha2.get(), scratch) != STATUS_OK ||
        shift_coupler_into(ha2.get(), -1.0, scratch) != STATUS_OK) {
        return nullptr;
    }
    return scratch;
}

Typed_Record* recd_predicted(std::uint16_t age, Tag coupling) {
    Recd_Record* record = mem_new<Recd_Record>();
    if (record == nullptr) return nullptr;
    Typed_Record_Ptr owner(record);
    record->data.age = age;
    record->data.coupling = coupling;
    record->data.coupler = coupler_tag_HA2();
    record->data.reference.keep_table(Table::ER3_REFERENCE);
    if (recd_age_regression_into(age, coupling, &record->data.values) != STATUS_OK) return nullptr;
    return owner.release();
}

Status recd_set_measured(Typed_Record* record, const Level_List* list, Tag coupler) {
    if (record == nullptr || list == nullptr || coupler == nullptr) return STATUS_MISSING;
    Recd_Record* recd = as_recd(record);
    // The views rely on the coupler being one of the two: any other tag would
    // make both views convert.
    if (recd == nullptr || (coupler != coupler_tag_HA1() && coupler != coupler_tag_HA2())) {
        return STATUS_NOT_POSSIBLE;
    }
    Level_List_Ptr copy(transform_list_measured(list));
    if (!copy) return STATUS_OUT_OF_MEMORY;
    // Written over the values only once they fit: the record stays as it was
    // when memory runs out.
    if (copy->count > recd->data.values.capacity) return STATUS_OUT_OF_MEMORY;
    transform_list_assign(&recd->data.values, copy.get());
    recd->data.coupler = coupler;
    return STATUS_OK;
}

Status recd_coupling(const Typed_Record* record, Tag* coupling) {
    if (record == nullptr) return STATUS_MISSING;
    const Recd_Record* recd = as_recd(record);
    if (recd == nullptr || coupling == nullptr) return STATUS_NOT_POSSIBLE;
    *coupling = recd->data.coupling;
    return STATUS_OK;
}

Level_List* recd_ha1(const Typed_Record* record) {
    const Recd_Record* recd = as_recd(record);
    return recd != nullptr ? recd->ha1_view() : nullptr;
}

Level_List* recd_ha2(const Typed_Record* record) {
    const Recd_Record* recd = as_recd(record);
    return recd != nullptr ? recd->ha2_view() : nullptr;
}

const Level_List* recd_view(const Typed_Record* record, Tag coupler, Level_List* scratch) {
    const Recd_Record* recd = as_recd(record);
    if (recd == nullptr || (coupler != coupler_tag_HA1() && coupler != coupler_tag_HA2())) {
        return nullptr;
    }
    return recd->view(coupler, scratch);
}

}  // namespace kelvra
