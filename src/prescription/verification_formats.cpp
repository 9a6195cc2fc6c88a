// Real-ear targets for the actual test signal and the verification formats
// derived from them.
#include "prescription/verification_formats.h"

#include <algorithm>

#include "prescription/fitting_config.h"
#include "prescription/formulas.h"
#include "prescription/target_record.h"
#include "signals/signal_record.h"
#include "store/named_tables.h"
#include "transforms/reug.h"
#include "transforms/typed_record.h"

namespace kelvra {
namespace {

// Turns the rule's targets into real-ear SPL for the signal held in a record, then into gains by
// subtracting levels frequency by frequency. real_ear_targets_read picks a source by signal type
// and overall level: the record's own targets, the BOLT list, or targets shifted by moved_targets.
// Its list feeds aided_gain, whose result insertion_gain lowers further by the open-ear response.
// A frequency lacking a needed level is dropped, and a failed store discards the whole result, so
// no partly filled list is returned.
constexpr double SPEECH_LIMIT_DB = 85.0;    // above it speech targets are the output limit
constexpr double TONE_FLOOR_DB = 50.0;      // lowest tone or composite level with targets
constexpr double TONE_CAP_LEVEL_DB = 90.0;  // tone level whose targets cap the others

bool level_at(const Level_List* list, std::uint16_t frequency, double* level) {
    return level_list_get(list, frequency, level) == STATUS_OK;
}

// Band levels of a speech-shaped tone or composite signal moved to the
// signal's own band level and capped by the 90 dB tone targets. `shape` is
// the composite band shape, or null for a pure tone.
Level_List* moved_targets(const Target_Record* record, double overall, const Level_List* shape) {
    // The target list was computed for these sound-field levels, so target minus s is the gain
    // that gets carried over to the new band level.
    Unit_Level_List_Ptr spectrum(signal_record_sound_field(record->signal));
    Level_List_Ptr cap(tone_target(record->config, TONE_CAP_LEVEL_DB));
    if (!spectrum || !cap || record->targets == nullptr) return nullptr;
    Level_List_Ptr result(level_list_create());
    if (!result) return nullptr;
    const Level_List* t = record->targets;
    for (std::uint32_t i = 0; i < t->count; ++i) {
        const std::uint16_t f = t->elements[i].frequency;
        double s = 0.0;
        double m = 0.0;
        double a = 0.0;
        if (!level_at(spectrum->list, f, &s) || !level_at(cap.get(), f, &m)) continue;
        if (shape != nullptr && !level_at(shape, f, &a)) continue;
        const double band = overall - a;
        // With overall 65, shape 10, target 80 and s 60, the band is 55 and the value 55 + 80 - 60
        // = 75. A cap of 70 would make it 70. A pure tone keeps a at 0, so its band is the full
        // 65.
        const double value = std::min(m, band + t->elements[i].level - s);
        if (level_list_set(result.get(), f, value) != STATUS_OK) return nullptr;
    }
    return result.release();
}

// The band shape of a composite signal; none for any other signal.
Level_Table composite_shape(Tag type) {
    if (type != signal_tag_COMPOSITE()) return Level_Table();
    return Level_Table(Table::AVERAGE_SHAPE_CN);
}

}  // namespace

const Level_List* real_ear_targets_read(const Target_Record* record, Level_List_Ptr* made) {
    // Emptied first so that every early return leaves it empty. real_ear_targets relies on this to
    // tell a list it may release from a lent one it must copy.
    made->reset();
    if (record == nullptr || record->config == nullptr || record->signal == nullptr) {
        return nullptr;
    }
    double p = 0.0;
    if (signal_record_overall(record->signal, &p) != STATUS_OK) return nullptr;
    const Tag type = signal_record_type(record->signal);
    if (type == signal_tag_SPEECH()) {
        // The lent list still belongs to the record, so it must not be freed and must not be used
        // after the record is freed or run again. Exactly 85 dB still takes this path.
        if (p <= SPEECH_LIMIT_DB) return record->targets;
        made->reset(fitting_config_bolt(record->config));
    } else if (type == signal_tag_PURETONE()) {
        // The tone split runs opposite to speech: above 85 dB the targets are used as they stand,
        // from 50 to 85 dB they are moved, and below 50 dB there are none.
        if (p > SPEECH_LIMIT_DB) return record->targets;
        if (p >= TONE_FLOOR_DB) made->reset(moved_targets(record, p, nullptr));
    } else if (type == signal_tag_COMPOSITE()) {
        if (p < TONE_FLOOR_DB || p > SPEECH_LIMIT_DB) return nullptr;
        const Level_Table shape(Table::AVERAGE_SHAPE_CN);
        if (shape) made->reset(moved_targets(record, p, shape.get()));
    }
    return made->get();
}

Level_List* real_ear_targets(const Target_Record* record) {
    Level_List_Ptr made;
    const Level_List* targets = real_ear_targets_read(record, &made);
    return made ? made.release() : level_list_copy(targets);
}

// Subtracts the same band level that moved_targets added, so where the cap did not apply the gain
// equals the rule's own. Target 75 for a composite at 65 with shape 10 gives 75 - 55 = 20.
Level_List* aided_gain(const Level_List* targets, const Signal_Record* signal) {
    if (targets == nullptr || signal == nullptr) return nullptr;
    const Tag type = signal_record_type(signal);
    Unit_Level_List_Ptr spectrum;
    const Level_Table shape(composite_shape(type));
    double p = 0.0;
    if (type == signal_tag_SPEECH()) {
        spectrum.reset(signal_record_sound_field(signal));
        if (!spectrum) return nullptr;
    } else if (type == signal_tag_PURETONE() || type == signal_tag_COMPOSITE()) {
        if (signal_record_overall(signal, &p) != STATUS_OK) return nullptr;
        // Without this check a composite lacking its shape would fall through the loop as a pure
        // tone, with the overall level subtracted at every frequency.
        if (type == signal_tag_COMPOSITE() && !shape) return nullptr;
    } else {
        return nullptr;
    }
    Level_List_Ptr gain(level_list_create());
    if (!gain) return nullptr;
    for (std::uint32_t i = 0; i < targets->count; ++i) {
        const std::uint16_t f = targets->elements[i].frequency;
        double band = p;
        if (spectrum) {
            if (!level_at(spectrum->list, f, &band)) continue;
        } else if (shape) {
            double a = 0.0;
            if (!level_at(shape.get(), f, &a)) continue;
            band = p - a;
        }
        if (level_list_set(gain.get(), f, targets->elements[i].level - band) != STATUS_OK) {
            return nullptr;
        }
    }
    return gain.release();
}

Level_List* insertion_gain(const Level_List* targets, const Signal_Record* signal,
                           const Typed_Record* reug) {
    Tag azimuth = nullptr;
    // The azimuth is checked before any list is built, and a response for another angle yields
    // null.
    if (reug_azimuth(reug, &azimuth) != STATUS_OK || azimuth != azimuth_tag_0()) return nullptr;
    Level_List_Ptr gain(aided_gain(targets, signal));
    Level_List_Ptr open_ear_copy;
    const Level_List* open_ear = transform_values_read(reug, &open_ear_copy);
    if (!gain || !open_ear) return nullptr;
    Level_List_Ptr result(level_list_create());
    if (!result) return nullptr;
    for (std::uint32_t i = 0; i < gain->count; ++i) {
        const std::uint16_t f = gain->elements[i].frequency;
        double g = 0.0;
        if (!level_at(open_ear, f, &g)) continue;
        // An aided gain of 20 with an open-ear value of 12 leaves 8.
        if (level_list_set(result.get(), f, gain->elements[i].level - g) != STATUS_OK) {
            return nullptr;
        }
    }
    return result.release();
}

// With x 75, a 10 and b 3 the result is 62; without b at that frequency it is 65.
Level_List* coupler_difference(const Level_List* x, const Level_List* a, const Level_List* b) {
    if (x == nullptr || a == nullptr) return nullptr;
    Level_List_Ptr result(level_list_create());
    if (!result) return nullptr;
    for (std::uint32_t i = 0; i < x->count; ++i) {
        const std::uint16_t f = x->elements[i].frequency;
        double av = 0.0;
        if (!level_at(a, f, &av)) continue;
        double bv = 0.0;
        if (!level_at(b, f, &bv)) bv = 0.0;
        if (level_list_set(result.get(), f, x->elements[i].level - av - bv) != STATUS_OK) {
            return nullptr;
        }
    }
    return result.release();
}

}  // namespace kelvra
