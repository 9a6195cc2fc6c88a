#include "signals/signal_record.h"

#include <cstring>

#include "levels/local_level_list.h"
#include "store/named_tables.h"

namespace kelvra {
namespace {

// Speech spectra switch from the child to the adult tables at 18 years.
constexpr std::uint16_t ADULT_AGE_MONTHS = 216;
// Own-voice speech of young children is 3 dB softer than the table.
constexpr std::uint16_t OWN_VOICE_YOUNG_MONTHS = 60;
constexpr double OWN_VOICE_YOUNG_OFFSET = -3.0;
// Above this level a signal has no speech spectrum; only pure tones remain.
constexpr double HIGHEST_SPEECH_LEVEL = 85.0;

// The record's own list is zero whenever it does not hold the levels.
void drop_levels(Signal_Record* record) {
    if (record->levels == &record->own) {
        level_list_release(&record->own);
    } else {
        level_list_free(record->levels);
    }
    record->levels = nullptr;
}

// Copies `source` (levels and overall level) into the record's own list,
// which then holds its levels: false when memory runs out (no levels then).
// `source` must not be the record's own list.
bool hold_copy(Signal_Record* record, const Level_List* source) {
    drop_levels(record);
    Level_List* own = &record->own;
    if (source->count <= LEVEL_LIST_INLINE) {
        // Within the inline elements (and the zeroed slots past the count
        // stay zero): the elements are taken as they are.
        own->elements = own->inline_elements;
        own->capacity = LEVEL_LIST_INLINE;
        std::memcpy(static_cast<void*>(own->elements), source->elements,
                    source->count * sizeof(Element));
        own->count = source->count;
    } else if (level_list_init(own) != STATUS_OK ||
               level_list_append_all(source, own) != STATUS_OK) {
        level_list_release(own);
        return false;
    }
    own->overall = source->overall;
    record->levels = own;
    return true;
}

// The overall level of a list, or ENGINE_NO_LEVEL when it has none.
double overall_of(const Level_List* list) {
    double overall = ENGINE_NO_LEVEL;
    if (level_list_overall(list, &overall) != STATUS_OK) return ENGINE_NO_LEVEL;
    return overall;
}

// The vocal-effort table and the level it stands for, for an overall level
// in the speech range; none below or at the lowest band.
Tag band_for_level(double level, double* base) {
    if (level > 82.0) {
        *base = 83.0;
        return speech_level_tag_Shout();
    }
    if (level > 73.0) {
        *base = 74.0;
        return speech_level_tag_Loud();
    }
    if (level > 70.0) {
        // The band just above conversation is shaped from raised speech at 65 dB.
        *base = 65.0;
        return speech_level_tag_Raised();
    }
    if (level > 40.0) {
        *base = 60.0;
        return speech_level_tag_Conversation();
    }
    return nullptr;
}

}  // namespace

Signal_Record* signal_record_create(Tag type) {
    Signal_Record* record = mem_new<Signal_Record>();
    if (record == nullptr) return nullptr;
    record->type = type != nullptr ? type : signal_tag_SPEECH();
    record->levels = nullptr;
    record->overall = ENGINE_NO_LEVEL;
    return record;
}

Signal_Record* signal_record_copy(const Signal_Record* record) {
    if (record == nullptr) return nullptr;
    Signal_Record_Ptr copy(signal_record_create(record->type));
    if (!copy) return nullptr;
    if (record->levels != nullptr && !hold_copy(copy.get(), record->levels)) return nullptr;
    copy->overall = record->overall;
    return copy.release();
}

bool signal_record_assign(Signal_Record* record, const Signal_Record* source) {
    if (record == nullptr || source == nullptr || record == source) return false;
    if (source->levels != nullptr && source->levels->count > LEVEL_LIST_INLINE) return false;
    record->type = source->type;
    // Within the inline elements a copy cannot run out of memory.
    if (source->levels != nullptr) {
        hold_copy(record, source->levels);
    } else {
        drop_levels(record);
    }
    record->overall = source->overall;
    return true;
}

void signal_record_free(Signal_Record* record) {
    if (record == nullptr) return;
    drop_levels(record);
    mem_delete(record);
}

void signal_record_drop_levels(Signal_Record* record) {
    if (record != nullptr) drop_levels(record);
}

void signal_record_take_levels(Signal_Record* record, Level_List* levels) {
    Level_List_Ptr owned(levels);
    if (record == nullptr) return;
    drop_levels(record);
    record->levels = owned.release();
}

Tag signal_record_type(const Signal_Record* record) {
    return record != nullptr ? record->type : nullptr;
}

const Level_List* signal_record_levels(const Signal_Record* record) {
    return record != nullptr ? record->levels : nullptr;
}

namespace {

// In the order of the spectra in the table list.
constexpr unsigned kSpeechLevelCount = 6;

// The spectrum's position in the table list, or -1.
int speech_index(Tag speech_level) {
    const Tag levels[kSpeechLevelCount] = {
        speech_level_tag_Soft(),   speech_level_tag_Conversation(), speech_level_tag_Own_Voice(),
        speech_level_tag_Raised(), speech_level_tag_Loud(),         speech_level_tag_Shout()};
    for (unsigned i = 0; i < kSpeechLevelCount; ++i) {
        if (speech_level == levels[i]) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

Level_Table speech_spectrum(std::uint16_t age, Tag speech_level) {
    const int i = speech_index(speech_level);
    if (i < 0) return Level_Table();
    return Level_Table(ltass_table(age >= ADULT_AGE_MONTHS, static_cast<unsigned>(i)));
}

Status signal_record_load_speech(Signal_Record* record, std::uint16_t age, Tag speech_level) {
    if (record == nullptr || speech_level == nullptr) return STATUS_MISSING;
    drop_levels(record);
    const int i = speech_index(speech_level);
    if (i < 0) return STATUS_NOT_POSSIBLE;
    const Level_Table spectrum(speech_spectrum(age, speech_level));
    if (!spectrum || !hold_copy(record, spectrum.get())) return STATUS_NOT_POSSIBLE;
    if (speech_level == speech_level_tag_Own_Voice() && age <= OWN_VOICE_YOUNG_MONTHS) {
        level_list_add_offset(record->levels, OWN_VOICE_YOUNG_OFFSET);
        record->overall = overall_of(record->levels);
    } else {
        record->overall = spectrum.overall();
    }
    // An empty table describes no spectrum: keep the record without levels.
    if (level_list_count(record->levels) == 0) drop_levels(record);
    return STATUS_OK;
}

Status signal_record_set_overall(Signal_Record* record, std::uint16_t age, double level) {
    if (record == nullptr) return STATUS_MISSING;
    drop_levels(record);
    if (level <= HIGHEST_SPEECH_LEVEL) {
        double base = 0.0;
        const Tag band = band_for_level(level, &base);
        if (band == nullptr) return STATUS_NOT_POSSIBLE;
        const Level_Table spectrum(speech_spectrum(age, band));
        if (!spectrum || !hold_copy(record, spectrum.get())) return STATUS_NOT_POSSIBLE;
        level_list_add_offset(record->levels, level - base);
        if (level_list_count(record->levels) == 0) drop_levels(record);
        record->overall = level;
        return STATUS_OK;
    }
    if (level > HIGHEST_SPEECH_LEVEL && record->type == signal_tag_PURETONE()) {
        record->overall = level;
        return STATUS_OK;
    }
    // Loud non-tonal signals, and a level that is not a number.
    return STATUS_NOT_POSSIBLE;
}

Status signal_record_set_levels(Signal_Record* record, const Level_List* list) {
    if (record == nullptr || list == nullptr) return STATUS_MISSING;
    drop_levels(record);
    record->levels = level_list_copy(list);
    if (record->levels == nullptr) {
        record->overall = ENGINE_NO_LEVEL;
        return STATUS_OUT_OF_MEMORY;
    }
    record->overall = overall_of(record->levels);
    return STATUS_OK;
}

Status signal_record_overall(const Signal_Record* record, double* level) {
    if (record == nullptr) return STATUS_MISSING;
    if (record->overall == ENGINE_NO_LEVEL) return STATUS_NOT_POSSIBLE;
    if (level != nullptr) *level = record->overall;
    return STATUS_OK;
}

Unit_Level_List* signal_record_sound_field(const Signal_Record* record) {
    if (record == nullptr || record->levels == nullptr) return nullptr;
    return unit_level_list_make(unit_tag_SF(), record->levels);
}

Unit_Level_List* signal_record_real_ear(const Signal_Record* record) {
    if (record == nullptr || record->levels == nullptr) return nullptr;
    // The table is the adult open-ear gain at 0 degrees (ear canal minus sound
    // field): it carries a sound-field signal to the eardrum, so it is added.
    Unit_Level_List_Ptr out(unit_level_list_make(unit_tag_reSPL(), record->levels));
    if (!out || !signal_levels_to_real_ear(out->list)) return nullptr;
    return out.release();
}

bool signal_levels_to_real_ear(Level_List* levels) {
    const Level_Table table(Table::SOUND_FIELD_0);
    if (!table || levels == nullptr) return false;
    for (std::uint32_t i = 0; i < levels->count; ++i) {
        double correction = 0.0;
        if (level_list_get(table.get(), levels->elements[i].frequency, &correction) == STATUS_OK) {
            levels->elements[i].level += correction;
        }
    }
    return true;
}

}  // namespace kelvra
