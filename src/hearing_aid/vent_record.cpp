// Vent records: size tag and correction, the usable correction list and the
// vent effect on a set of targets.
#include "hearing_aid/vent_record.h"

#include <cstring>
#include <utility>

#include "levels/local_level_list.h"
#include "prescription/target_record.h"
#include "signals/signal_record.h"
#include "store/named_tables.h"
#include "transforms/reug.h"
#include "transforms/typed_record.h"

namespace kelvra {
namespace {

// Tags are compared by address, so these objects are the identities. The text matters as well:
// vent_record_create builds the table name from it.
const Tag_Def k_1mm{"1mm"};
const Tag_Def k_2mm{"2mm"};
const Tag_Def k_3_5mm{"3.5mm"};
const Tag_Def k_open{"OPEN"};
const Tag_Def k_custom{"CUSTOM"};

constexpr std::uint16_t VENT_LIMIT_HZ = 1000;

bool level_at(const Level_List* list, std::uint16_t frequency, double* level) {
    return level_list_get(list, frequency, level) == STATUS_OK;
}

}  // namespace

Tag vent_tag_1mm() { return &k_1mm; }
Tag vent_tag_2mm() { return &k_2mm; }
Tag vent_tag_3_5mm() { return &k_3_5mm; }
Tag vent_tag_open() { return &k_open; }
Tag vent_tag_custom() { return &k_custom; }

// The numbering puts CUSTOM before OPEN, unlike the order of the accessors above.
Tag vent_size_tag(std::int32_t size) {
    switch (size) {
        case 1:
            return vent_tag_1mm();
        case 2:
            return vent_tag_2mm();
        case 3:
            return vent_tag_3_5mm();
        case 4:
            return vent_tag_custom();
        case 5:
            return vent_tag_open();
        default:
            return nullptr;
    }
}

bool vent_record_init(Vent_Record* record, Tag tag) {
    if (record == nullptr || tag == nullptr) return false;
    record->correction.reset();
    record->tag = tag;
    if (tag != vent_tag_open() && tag != vent_tag_custom()) {
        const Tag sized[] = {vent_tag_1mm(), vent_tag_2mm(), vent_tag_3_5mm()};
        unsigned size = 0;
        while (size < 3 && tag != sized[size]) ++size;
        if (size == 3) return false;  // a size without a correction table
        record->correction.keep_table(vent_table(size));
        if (!record->correction) return false;
    }
    return true;
}

Vent_Record* vent_record_create(Tag tag) {
    if (tag == nullptr) return nullptr;
    Vent_Record_Ptr record(mem_new<Vent_Record>());
    if (!record || !vent_record_init(record.get(), tag)) return nullptr;
    return record.release();
}

Status vent_record_set_correction(Vent_Record* record, const Level_List* list) {
    if (record == nullptr || list == nullptr) return STATUS_MISSING;
    Level_List_Ptr copy(level_list_copy(list));
    if (!copy) return STATUS_OUT_OF_MEMORY;
    record->correction.own(std::move(copy));
    return STATUS_OK;
}

void vent_record_free(Vent_Record* record) {
    if (record == nullptr) return;
    mem_delete(record);
}

namespace {

// Makes `list`, a copy of a vent's correction, the usable correction:
// re-gridded onto every frequency and, but for "OPEN", kept below 1000 Hz.
// A single point stays as it is; false when the re-grid runs out of memory
// (never the measured points cut at 1000 Hz).
bool make_usable(Level_List* list, Tag tag) {
    if (list->count >= 2 && level_list_resample_all(list) != STATUS_OK) return false;
    if (tag == vent_tag_open()) return true;
    // The list ascends: what is kept is the run before the limit, and the
    // slots given up are zeroed as every free slot is.
    std::uint32_t kept = 0;
    while (kept < list->count && list->elements[kept].frequency < VENT_LIMIT_HZ) ++kept;
    std::memset(static_cast<void*>(list->elements + kept), 0,
                (list->count - kept) * sizeof(Element));
    list->count = kept;
    list->overall = ENGINE_NO_LEVEL;
    return true;
}

}  // namespace

Level_List* vent_correction_list(const Vent_Record* record) {
    if (record == nullptr || level_list_count(record->correction.get()) == 0) return nullptr;
    Level_List_Ptr list(level_list_copy(record->correction.get()));
    if (!list || !make_usable(list.get(), record->tag)) return nullptr;
    return list.release();
}

Status vent_effect_into(const Target_Record* record, const Vent_Record* vent,
                        const Typed_Record* reug, Level_List* effect, bool* found) {
    *found = false;
    if (record == nullptr || record->signal == nullptr || record->targets == nullptr) {
        return STATUS_OK;
    }
    Tag azimuth = nullptr;
    if (reug_azimuth(reug, &azimuth) != STATUS_OK || azimuth != azimuth_tag_0()) return STATUS_OK;

    // Speech reads its band levels (sound field) where they are.
    const bool speech = record->signal->type == signal_tag_SPEECH();
    const Level_List* spectrum = record->signal->levels;
    double overall = ENGINE_NO_LEVEL;
    if (speech) {
        if (spectrum == nullptr) return STATUS_OK;
    } else if (signal_record_overall(record->signal, &overall) != STATUS_OK) {
        return STATUS_OK;
    }

    // A vent without correction has no effect; past that, each list below is
    // none only for want of memory. The usable correction is read here only,
    // so it is made on the stack.
    if (vent == nullptr || level_list_count(vent->correction.get()) == 0) return STATUS_OK;
    Local_Level_List correction;
    if (!correction ||
        level_list_append_all(vent->correction.get(), correction.get()) != STATUS_OK ||
        !make_usable(correction.get(), vent->tag)) {
        return STATUS_OUT_OF_MEMORY;
    }
    Level_List_Ptr gain_copy;
    const Level_List* gain = transform_values_read(reug, &gain_copy);
    if (!gain) return STATUS_OUT_OF_MEMORY;
    const Level_List* targets = record->targets;
    for (std::uint32_t i = 0; i < targets->count; ++i) {
        const std::uint16_t f = targets->elements[i].frequency;
        const double target = targets->elements[i].level;
        double v = 0.0;
        double g = 0.0;
        if (!level_at(correction.get(), f, &v) || !level_at(gain, f, &g)) continue;
        double input = overall;
        if (speech && !level_at(spectrum, f, &input)) continue;
        const double unaided = g + input;
        const double value = target + v > unaided ? v : unaided - target;
        if (level_list_set(effect, f, value) != STATUS_OK) return STATUS_OUT_OF_MEMORY;
    }
    *found = true;
    return STATUS_OK;
}

Status vent_effect(const Target_Record* record, const Vent_Record* vent, const Typed_Record* reug,
                   Level_List** found) {
    *found = nullptr;
    Local_Level_List effect;
    if (!effect) return STATUS_OUT_OF_MEMORY;
    bool has = false;
    const Status computed = vent_effect_into(record, vent, reug, effect.get(), &has);
    if (computed != STATUS_OK || !has) return computed;
    *found = level_list_copy(effect.get());
    return *found != nullptr ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

Level_List* vent_effect(const Target_Record* record, const Vent_Record* vent,
                        const Typed_Record* reug) {
    Level_List* effect = nullptr;
    vent_effect(record, vent, reug, &effect);
    return effect;
}

}  // namespace kelvra
