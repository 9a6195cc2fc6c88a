// The engine's description of a test signal: its type, its sound-field
// levels by frequency and its overall level. Speech spectra come from the
// long-term average speech spectrum (LTASS) tables of the data store.
#ifndef KELVRA_SIGNALS_SIGNAL_RECORD_H
#define KELVRA_SIGNALS_SIGNAL_RECORD_H

#include <cstdint>

#include "levels/level_list.h"
#include "levels/tags.h"
#include "runtime/memory.h"
#include "runtime/status.h"

namespace kelvra {

class Level_Table;  // store/named_tables.h

// Signal-type tags.
Tag signal_tag_SPEECH();
Tag signal_tag_PURETONE();
Tag signal_tag_COMPOSITE();
// The tag of a public Verification_Signal value: 0, 1, 2; anything else SPEECH.
Tag signal_type_tag(std::uint32_t value);

// Speech-level tags; a tag's name is the last part of the LTASS table names.
Tag speech_level_tag_Soft();
Tag speech_level_tag_Conversation();
Tag speech_level_tag_Raised();
Tag speech_level_tag_Own_Voice();
Tag speech_level_tag_Loud();
Tag speech_level_tag_Shout();
// The tag of a public Signal_Level value: 60, 65, 72, 74, 83; anything else Soft.
Tag speech_level_tag(std::uint32_t value);

// The levels a record makes itself (a copy, a loaded spectrum) are held in
// `own`, so the record is one allocation; levels handed to it (take_levels)
// are pointed at.
struct Signal_Record {
    Tag type;            // never none
    Level_List* levels;  // owned sound-field levels (`own` or a list of its own), or none
    double overall;      // dB, or ENGINE_NO_LEVEL
    Level_List own;
};

// New record with no levels and no overall level; none when memory runs out.
Signal_Record* signal_record_create(Tag type);
// Deep copy; none for none or when memory runs out.
Signal_Record* signal_record_copy(const Signal_Record* record);
// Makes `record` a copy of `source` in place when that needs no storage (its
// levels fit inside the record); false, with `record` unchanged, otherwise
// and for none or the same record.
bool signal_record_assign(Signal_Record* record, const Signal_Record* source);
void signal_record_free(Signal_Record* record);
Tag signal_record_type(const Signal_Record* record);
// The record's own levels, lent (none when it has none or record is none).
const Level_List* signal_record_levels(const Signal_Record* record);

// The long-term average speech spectrum at a speech level (a speech-level
// tag), read in place: the child's below 216 months, the adult's from 216
// on. Empty for another tag or a missing table.
Level_Table speech_spectrum(std::uint16_t age, Tag speech_level);

// Speech at a vocal effort: STATUS_MISSING for none, STATUS_NOT_POSSIBLE
// when the table is missing (or memory runs out).
Status signal_record_load_speech(Signal_Record* record, std::uint16_t age, Tag speech_level);
// Signal at an overall level in dB: STATUS_MISSING for none,
// STATUS_NOT_POSSIBLE when no band or table fits (or memory runs out).
Status signal_record_set_overall(Signal_Record* record, std::uint16_t age, double level);
// Takes a copy of `list` and its power-sum overall level: STATUS_MISSING for
// none, STATUS_OUT_OF_MEMORY when the copy fails (the record then has no
// levels).
Status signal_record_set_levels(Signal_Record* record, const Level_List* list);
// Gives up the record's levels (its overall level stays as it is).
void signal_record_drop_levels(Signal_Record* record);
// Hands `levels` (owned from then on, may be none) to the record in place of
// its own; the overall level stays as it is.
void signal_record_take_levels(Signal_Record* record, Level_List* levels);
// STATUS_MISSING for none, STATUS_NOT_POSSIBLE when there is no overall
// level, else STATUS_OK with it in *level.
Status signal_record_overall(const Signal_Record* record, double* level);

// Copy of the levels with unit SF; none without levels.
Unit_Level_List* signal_record_sound_field(const Signal_Record* record);
// Levels raised by the 0-degree sound-field table (the open-ear gain) where it
// has a value, unit reSPL; none without levels or table.
Unit_Level_List* signal_record_real_ear(const Signal_Record* record);
// Carries sound-field levels to the eardrum in place, as signal_record_real_ear
// does; false, with the levels unchanged, when no store is current.
bool signal_levels_to_real_ear(Level_List* levels);

using Signal_Record_Ptr = Owned<Signal_Record, signal_record_free>;

}  // namespace kelvra

#endif
