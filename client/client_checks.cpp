/*
 * Refuses a client whose data the library could not fit, or would use otherwise than the input
 * says. check_client runs the checks one after another and the first broken rule throws an
 * InputError, so a normal return means that all of them passed; the client itself is not changed.
 * Each check takes its place text from a FieldNames function, which lets the same rules serve JSON
 * pointers and keyword names. Level lists go through two shared tests: check_range for the values,
 * and check_measured_list for having enough usable frequencies.
 */
#include "client_checks.h"

#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>
#include <tarvik/level_ranges.h>
#include <tarvik/levels.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "input_error.h"
#include "text.h"
#include "vocabulary.h"

namespace kelvra_client {
namespace {

// Only an exact match counts: a level between two of the library's frequencies is not moved to the
// nearer one.
bool library_frequency(unsigned f) {
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i) {
        if (Tarvik::ALL_VALID_FREQUENCIES[i] == f) return true;
    }
    return false;
}

// How many levels lie on the frequencies the library uses.
std::size_t used_count(const Levels& levels) {
    // A set, so that a frequency given twice counts once: levels at 500, 500 and 1000 Hz make two,
    // not three, and two levels at 500 Hz are still too few to interpolate between.
    std::set<unsigned> used;
    for (const Tarvik::element& e : levels) {
        if (library_frequency(e.frequency)) used.insert(e.frequency);
    }
    return used.size();
}

constexpr const char* kTwoLevels =
    "needs levels at two or more of the frequencies the library uses (200, 250, 315, ... "
    "8000 Hz; see docs/client-format.md): it is interpolated between them and held flat "
    "beyond the first and the last";

// A measured list applied over every frequency: one level cannot be.
void check_measured_list(const Levels& levels, const std::string& where, const char* what) {
    // An empty list passes, since it means that nothing was measured. A list that has entries, but
    // fewer than two usable ones, is refused.
    if (!levels.empty() && used_count(levels) < 2)
        throw InputError(where, std::string(what) + " " + kTwoLevels);
}

// The bone-conduction thresholds count where the air-bone gap is taken.
void check_bone_conduction(const Client& c, const FieldNames& names) {
    if (c.bone_conduction.empty()) return;
    const std::string where = names(Field::BONE_CONDUCTION, 0);
    // ABR is ruled out before the frequencies are looked at, so such a client is told the real
    // reason even when its list has usable levels.
    if (is_abr(c.transducer)) throw InputError(where, "ABR thresholds take no bone conduction");
    for (const Tarvik::element& e : c.bone_conduction) {
        for (int i = 0; i < Tarvik::NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES; ++i) {
            // One matching level is enough for the whole list: 250 and 500 Hz pass because of 500,
            // while 250 Hz alone falls through to the error.
            if (Tarvik::PURETONE_AVERAGE_FREQUENCIES[i] == e.frequency) return;
        }
    }
    throw InputError(where,
                     "bone conduction counts at 500, 1000, 2000 and 4000 Hz (the air-bone gap); "
                     "these levels hold none of them");
}

// The azimuth a REUG measured with this procedure is taken at: "0", "45", "90".
int reug_azimuth(int procedure) {
    // The default procedure gives 0 as well, so check_transforms treats a REUG without a named
    // azimuth like one taken at 0 degrees.
    return procedure == Tarvik::PROCEDURE_AZIMUTH_45   ? 45
           : procedure == Tarvik::PROCEDURE_AZIMUTH_90 ? 90
                                                       : 0;
}

// A procedure says how a transform was measured: a coupler and a coupling
// for a RECD, an azimuth for a REUG, nothing for a REDD. One that names
// nothing of its type would be taken as the default in silence.
void check_procedure(const Transform& t, const std::string& values_where) {
    const int p = t.procedure;
    const bool azimuth = p == Tarvik::PROCEDURE_AZIMUTH_0 || p == Tarvik::PROCEDURE_AZIMUTH_45 ||
                         p == Tarvik::PROCEDURE_AZIMUTH_90;
    // The default fits each type. Beyond it, a REUG takes only the azimuths, a REDD takes nothing,
    // and the remaining type takes whatever is not an azimuth. The texts in takes below repeat
    // these rules in words, so change both together.
    const bool fits =
        p == Tarvik::PROCEDURE_DEFAULT || (t.type == Tarvik::TRANSFORM_REUG   ? azimuth
                                           : t.type == Tarvik::TRANSFORM_REDD ? false
                                                                              : !azimuth);
    if (fits) return;
    const char* takes = t.type == Tarvik::TRANSFORM_REUG
                            ? "default, azimuth-0, azimuth-45 or azimuth-90"
                        : t.type == Tarvik::TRANSFORM_REDD
                            ? "default only"
                            : "default, ha1-foamtip, ha2-foamtip, ha1-earmold or ha2-earmold";
    std::string where = values_where;
    const std::string values = "/values";
    // The place given is that of the values, but the fault lies in the procedure beside them:
    // "/transforms/0/values" becomes "/transforms/0/procedure". A keyword place such as
    // "transforms[0]" has no such ending and stays as it is. The size test comes first because
    // compare would throw on a start position that wrapped below zero.
    if (where.size() > values.size() &&
        where.compare(where.size() - values.size(), values.size(), values) == 0)
        where.replace(where.size() - values.size(), values.size(), "/procedure");
    throw InputError(where, std::string("the procedure ") + procedures().word_of(p) +
                                " says nothing of a " + transform_types().word_of(t.type) +
                                "; it takes " + takes);
}

// Every measured transform must take part in the fitting, and one type is
// measured once: a second of a type would replace the first.
void check_transforms(const Client& c, const FieldNames& names) {
    std::set<int> seen;
    for (std::size_t i = 0; i < c.transforms.size(); ++i) {
        const Transform& t = c.transforms[i];
        const std::string where = names(Field::TRANSFORM, i);
        const std::string type = transform_types().word_of(t.type);
        // insert reports false in second when the type was there already, so the error is placed
        // at the later of the two transforms.
        if (!seen.insert(t.type).second)
            throw InputError(where, "a second " + type +
                                        " transform: give each type once (a later one would "
                                        "replace the earlier)");
        check_measured_list(t.values, where, ("a measured " + type).c_str());
        check_procedure(t, where);
        const std::string transducer = transducers().word_of(c.transducer);
        if (t.type == Tarvik::TRANSFORM_REDD && c.transducer != Tarvik::TRANSDUCER_HEADPHONE)
            throw InputError(
                where,
                "a REDD converts headphone thresholds only; the transducer is " + transducer);
        // A REUG at 0 degrees is let through for any transducer, because the hearing aid side uses
        // it whatever the thresholds were measured with. Only 45 and 90 depend on the loudspeaker.
        if (t.type == Tarvik::TRANSFORM_REUG && reug_azimuth(t.procedure) != 0) {
            // The -1 equals no azimuth, so a transducer that is not a loudspeaker at 45 or 90
            // degrees always fails the comparison. An azimuth-45 REUG passes with the loudspeaker
            // at 45, and is refused with the one at 90 (45 against 90) or with headphones (45
            // against -1).
            const int wanted = c.transducer == Tarvik::TRANSDUCER_SOUNDFIELD_45   ? 45
                               : c.transducer == Tarvik::TRANSDUCER_SOUNDFIELD_90 ? 90
                                                                                  : -1;
            if (reug_azimuth(t.procedure) != wanted)
                throw InputError(where, "a REUG at " + std::to_string(reug_azimuth(t.procedure)) +
                                            " degrees converts thresholds of a loudspeaker at that "
                                            "azimuth only (the hearing aid uses the REUG at 0 "
                                            "degrees); the transducer is " +
                                            transducer);
        }
    }
}

// A level field's range and how its messages name it.
struct Range {
    Tarvik::Level_Range levels;
    const char* what;
};

// A level as given: the fewest digits that read back as the same number, so
// that 120.0000001 is never shown as the limit it exceeds.
std::string db(double v) {
    char buf[32];
    // Six digits print 120.0000001 as "120", which reads back as another number, so the loop goes
    // on until ten digits give it in full. Seventeen significant digits are enough to bring back
    // any finite double, so the loop needs no further step, and the longest such text fits the
    // buffer.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// "from -10 to 120 dB", "from above 40 to 85 dB".
std::string span(const Tarvik::Level_Range& r) {
    // above_low marks a range whose lower limit is itself refused; the word "above" tells the user
    // so.
    return std::string("from ") + (r.above_low ? "above " : "") + db(r.low) + " to " + db(r.high) +
           " dB";
}

}  // namespace

bool any_level(double level) {
    // NaN and the infinities are turned away first, so the result for them does not depend on how
    // the range compares its limits.
    return std::isfinite(level) && Tarvik::ANY_LEVEL_RANGE.holds(level);
}

std::string any_level_expected() {
    return "expected a level in dB from " + db(Tarvik::ANY_LEVEL_RANGE.low) + " to " +
           db(Tarvik::ANY_LEVEL_RANGE.high);
}

namespace {

void check_range(const Levels& levels, const Range& r, const std::string& where) {
    // Stops at the first level out of range, in the order given, and names its frequency. An empty
    // list passes. Levels at frequencies the library does not use are checked too, so a wrong
    // value is reported even where it would have no effect.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double l = levels[i].level;
        if (r.levels.holds(l)) continue;
        throw InputError(where, std::string(r.what) + " " + span(r.levels) + "; got " + db(l) +
                                    " dB at " + std::to_string(levels[i].frequency) + " Hz");
    }
}

// Thresholds and UCLs in ear-canal SPL reach higher than on an audiometer dial.
Range threshold_range(int unit) {
    const auto u = static_cast<Tarvik::DataContainer::Units>(unit);
    // The unit chooses both the limits and the wording, so check_client has to settle that the
    // unit suits the transducer before it comes here.
    return {Tarvik::threshold_range(u), u == Tarvik::DataContainer::reSPL
                                            ? "a threshold in ear-canal SPL is"
                                            : "a threshold is"};
}
Range ucl_range(int unit) {
    // Unlike the threshold limits, these are the same for every unit; only the wording changes.
    return {Tarvik::UCL_RANGE,
            unit == Tarvik::DataContainer::reSPL ? "a UCL in ear-canal SPL is" : "a UCL is"};
}
// Each text is the start of a sentence that check_range completes with the limits and the level
// found, as in "a vent's correction is from ... to ... dB; got ...". A new one must read on in the
// same way.
constexpr Range kBoneRange{Tarvik::BONE_CONDUCTION_RANGE, "a bone-conduction threshold is"};
constexpr Range kCorrectionRange{Tarvik::ABR_CORRECTION_RANGE, "an nHL-to-eHL correction is"};
constexpr Range kTransformRange{Tarvik::TRANSFORM_RANGE, "a measured transform is"};
constexpr Range kVentRange{Tarvik::VENT_RANGE, "a vent's correction is"};
constexpr Range kOverrideRange{Tarvik::OVERRIDE_RANGE, "a threshold override is"};
constexpr Range kSpeechRange{Tarvik::SPEECH_LEVEL_RANGE, "speech is prescribed for levels"};
constexpr Range kCompositeRange{Tarvik::COMPOSITE_LEVEL_RANGE,
                                "a composite signal is prescribed for levels"};
constexpr Range kToneRange{Tarvik::TONE_LEVEL_RANGE, "a pure tone is prescribed for levels"};
constexpr Range kBandRange{Tarvik::BAND_LEVEL_RANGE, "a signal's band level is"};
constexpr Range kMeasuredSplRange{Tarvik::MEASURED_SPL_RANGE, "a measured level is"};
constexpr Range kMeasuredGainRange{Tarvik::MEASURED_GAIN_RANGE, "a measured gain is"};

void check_override(const std::optional<Override>& o, const std::string& where) {
    if (!o) return;
    // A single overall level takes precedence: when it is set, the list beside it is not looked
    // at, here or in check_client.
    if (o->overall) {
        if (!kOverrideRange.levels.holds(*o->overall))
            throw InputError(where, std::string(kOverrideRange.what) + " " +
                                        span(kOverrideRange.levels) + " SPL; got " +
                                        db(*o->overall));
        return;
    }
    check_range(o->levels, kOverrideRange, where);
}

void check_signals(const Client& c, const FieldNames& names) {
    std::set<std::string> labels;
    // An empty list passes, as it stands for the default signals. A signal given by vocal effort
    // has no level to check here, so only its label is tested.
    for (std::size_t i = 0; i < c.signals.size(); ++i) {
        const Signal& s = c.signals[i];
        const std::string where = names(Field::SIGNAL, i);
        if (s.kind == Signal::BANDS) {
            // The levels are checked before the frequencies, so a band that is out of range is
            // reported first even if the library would not use it.
            check_range(s.bands, kBandRange, where);
            // Targets come at the bands only: with none on the library's
            // frequencies the signal gets none.
            if (used_count(s.bands) == 0) {
                std::string given;
                for (const Tarvik::element& e : s.bands)
                    given += (given.empty() ? "" : ", ") + std::to_string(e.frequency);
                throw InputError(where,
                                 "a signal given by its bands needs a band at a frequency the "
                                 "library uses (200, 250, 315, ... 8000 Hz; see "
                                 "docs/client-format.md), not only at " +
                                     given + " Hz: it has targets at its bands only");
            }
            // A tone's or a composite's overall level leaves out the bands at
            // 750, 1500 and 3000 Hz: with only those it has none, and no targets.
            bool overall = s.type == Tarvik::SPEECH;
            // Speech starts out as true and is exempt. For the others one more band is enough: a
            // composite with bands at 750 and 1500 Hz is refused, and the same one with a band at
            // 1000 Hz added passes.
            for (const auto& b : s.bands)
                overall =
                    overall || (b.frequency != 750 && b.frequency != 1500 && b.frequency != 3000);
            if (!overall)
                throw InputError(where,
                                 "a pure tone or composite given by its bands needs a band other "
                                 "than 750, 1500 and 3000 Hz (its overall level leaves those out)");
        } else if (s.kind != Signal::SPEECH_EFFORT) {
            // Speech given by its level is the remaining kind here, because effort and bands were
            // dealt with above.
            const Range& r = s.kind == Signal::PURE_TONE   ? kToneRange
                             : s.kind == Signal::COMPOSITE ? kCompositeRange
                                                           : kSpeechRange;
            if (!r.levels.holds(s.level))
                throw InputError(
                    where, std::string(r.what) + " " + span(r.levels) + "; got " + db(s.level));
        }
        // A label names the signal in every output, as an id names the client.
        if (s.label.empty())
            throw InputError(where, "an empty label: give the signal a name, or no label");
        // unsigned char matters: where char is signed, the bytes of a UTF-8 letter such as é would
        // be negative, fall below 0x20 and be refused as control characters. 0x7F is the delete
        // character, the one ASCII control character above that limit.
        for (unsigned char ch : s.label)
            if (ch < 0x20 || ch == 0x7F)
                throw InputError(where,
                                 "a label may not hold control characters (tab, line "
                                 "break, ...): \"" +
                                     visible(s.label) + "\"");
        // Labels are compared byte by byte, so "Soft" and "soft" are two labels. They have to be
        // distinct because a measured response finds its signal by label.
        if (!labels.insert(s.label).second)
            throw InputError(where, "a second signal labelled \"" + s.label +
                                        "\": give each signal its own label");
    }
}

// An id names the client in every output, the tidy CSV included: a control
// character would break a line or hide itself, and a spreadsheet runs a cell
// that begins with =, +, - or @ as a formula (CSV injection).
void check_id(const std::string& id, const std::string& where) {
    // Read as unsigned for the same reason as in a label: accented and other non-ASCII letters are
    // allowed in an id.
    for (unsigned char ch : id) {
        if (ch < 0x20 || ch == 0x7F)
            throw InputError(where,
                             "an id may not hold control characters (tab, line break, "
                             "...): \"" +
                                 visible(id) + "\"");
    }
    // Only the first character counts here: "a-1" passes and "-1" is refused. An empty id is let
    // through.
    if (!id.empty() && std::string("=+-@").find(id[0]) != std::string::npos)
        throw InputError(where, "an id may not begin with " + std::string(1, id[0]) +
                                    " (a spreadsheet would run it as a formula): \"" + visible(id) +
                                    "\" (a file's name is its id when no id is "
                                    "given)");
}

}  // namespace

void check_measured_range(const Levels& levels, int format, const std::string& where) {
    // The two SPL formats hold sound levels and every other format is taken as a gain, so a new
    // SPL format has to be added here. check_client does not run this check, so a caller with
    // measured responses must call it as well.
    const bool spl = format == Tarvik::FORMAT_REAL_EAR_SPL || format == Tarvik::FORMAT_COUPLER_SPL;
    check_range(levels, spl ? kMeasuredSplRange : kMeasuredGainRange, where);
}

FieldNames json_field_names() {
    // Only transforms and signals are lists of their own and use the index, which counts from 0 as
    // JSON pointers do. The "/values" ending of a transform is what check_procedure looks for when
    // it points at the procedure instead.
    return [](Field f, std::size_t i) -> std::string {
        // Without a default case, a compiler that warns about unhandled enumerators can point out
        // a Field added later. The empty string after the switch serves a value outside the listed
        // ones.
        switch (f) {
            case Field::AGE:
                return "/age_months";
            case Field::THRESHOLDS:
                return "/assessment/thresholds";
            case Field::UCL:
                return "/assessment/ucl";
            case Field::BONE_CONDUCTION:
                return "/assessment/bone_conduction";
            case Field::ABR_CORRECTION:
                return "/assessment/abr_correction";
            case Field::TRANSFORM:
                return "/transforms/" + std::to_string(i) + "/values";
            case Field::COMPRESSION_THRESHOLD:
                return "/overrides/compression_threshold";
            case Field::EXPANSION_THRESHOLD:
                return "/overrides/expansion_threshold";
            case Field::VENT_LEVELS:
                return "/hearing_aid/vent/levels";
            case Field::SIGNAL:
                return "/signal/" + std::to_string(i);
            case Field::ID:
                return "/id";
            case Field::UNIT:
                return "/assessment/unit";
            case Field::CHANNELS:
                return "/hearing_aid/channels";
        }
        return "";
    };
}

FieldNames keyword_field_names() {
    // Must cover the same fields as json_field_names, since the checks ask either function for any
    // of them. Here a vent's levels are reported under "vent" itself, and a transform has no part
    // below its index.
    return [](Field f, std::size_t i) -> std::string {
        switch (f) {
            case Field::AGE:
                return "age_months";
            case Field::THRESHOLDS:
                return "thresholds";
            case Field::UCL:
                return "ucl";
            case Field::BONE_CONDUCTION:
                return "bone_conduction";
            case Field::ABR_CORRECTION:
                return "abr_correction";
            case Field::TRANSFORM:
                return "transforms[" + std::to_string(i) + "]";
            case Field::COMPRESSION_THRESHOLD:
                return "compression_threshold";
            case Field::EXPANSION_THRESHOLD:
                return "expansion_threshold";
            case Field::VENT_LEVELS:
                return "vent";
            case Field::SIGNAL:
                return "signals[" + std::to_string(i) + "]";
            case Field::ID:
                return "id";
            case Field::UNIT:
                return "unit";
            case Field::CHANNELS:
                return "channels";
        }
        return "";
    };
}

// The units a transducer's levels may come in. The library converts
// ear-canal SPL as it is and nHL with the ABR correction, and takes every
// other unit as a hearing level: an insert earphone's "SF" or "none" would be
// fitted as dB HL without a word, so each transducer takes its own.
void check_unit(int transducer, int unit, const std::string& where) {
    using Tarvik::DataContainer;
    // Ear-canal SPL is accepted for every transducer, and it is the only unit a probe microphone
    // takes. The loudspeaker test compares numbers, so it relies on the soundfield transducers
    // standing together between the ones at 0 and 90 degrees. With SF, a loudspeaker passes and a
    // headphone is refused.
    const bool ok = unit == DataContainer::reSPL ||
                    (is_abr(transducer) ? unit == DataContainer::nHL || unit == DataContainer::eHL
                     : transducer == Tarvik::TRANSDUCER_EAR_CANAL_SPL ? false
                     : transducer >= Tarvik::TRANSDUCER_SOUNDFIELD_0 &&
                             transducer <= Tarvik::TRANSDUCER_SOUNDFIELD_90
                         ? unit == DataContainer::HL || unit == DataContainer::SF
                         : unit == DataContainer::HL);
    if (ok) return;
    const std::string word = transducers().word_of(transducer);
    // Follows the same branches as the test above: a unit allowed there has to be named here too,
    // or the message would mislead.
    const char* takes = is_abr(transducer)                               ? "nHL, eHL or SPL"
                        : transducer == Tarvik::TRANSDUCER_EAR_CANAL_SPL ? "SPL"
                        : transducer >= Tarvik::TRANSDUCER_SOUNDFIELD_0 &&
                                transducer <= Tarvik::TRANSDUCER_SOUNDFIELD_90
                            ? "HL, SF or SPL"
                            : "HL or SPL";
    throw InputError(where,
                     word + " thresholds are in " + takes + ", not " + units().word_of(unit));
}

void check_client(const Client& c, const FieldNames& names) {
    // The place of a field is asked for even when its check then passes, so names must be able to
    // answer at any time. The order below decides which of several errors a user sees first.
    check_id(c.id, names(Field::ID, 0));
    check_unit(c.transducer, c.unit, names(Field::UNIT, 0));
    // The last cut-off is the top of the range: below the library's lowest
    // frequency every channel is empty and nothing is fitted.
    const unsigned low = Tarvik::ALL_VALID_FREQUENCIES[0];
    if (!c.cutoffs.empty() && c.cutoffs.back() < low)
        throw InputError(names(Field::CHANNELS, 0),
                         "the last cut-off is the top of the range: it is from " +
                             std::to_string(low) + " to 8000 Hz, not " +
                             std::to_string(c.cutoffs.back()) + " Hz");
    // 0 is also the value a new Client starts with, so this catches an age that was not filled in.
    if (c.age_months == 0)
        throw InputError(names(Field::AGE, 0),
                         "no targets at age 0: the age is from 1 to 65535 months");
    // This count, unlike check_measured_list, refuses an empty list too: without thresholds there
    // is nothing to fit.
    if (used_count(c.thresholds) < 2)
        throw InputError(names(Field::THRESHOLDS, 0),
                         "no targets: fewer than two thresholds at the frequencies the library "
                         "uses (200, 250, 315, ... 8000 Hz; see docs/client-format.md)");
    // An empty UCL is allowed and means that it is to be predicted. The transducer comes before
    // the count, so an ABR client is told to drop its UCL and not to add levels to it.
    if (!c.ucl.empty()) {
        if (is_abr(c.transducer))
            throw InputError(names(Field::UCL, 0),
                             "ABR thresholds take no measured UCL (it is predicted from them)");
        if (used_count(c.ucl) < 2)
            throw InputError(names(Field::UCL, 0),
                             "no targets: a measured UCL needs levels at two or more of the "
                             "frequencies the library uses (leave it out to have it predicted)");
    }
    // From here on the values are checked, after the lists have proved usable: a threshold list
    // with one usable frequency is reported as too short even if its level is out of range as
    // well.
    check_range(c.thresholds, threshold_range(c.unit), names(Field::THRESHOLDS, 0));
    check_range(c.ucl, ucl_range(c.unit), names(Field::UCL, 0));
    check_range(c.bone_conduction, kBoneRange, names(Field::BONE_CONDUCTION, 0));
    check_range(c.abr_correction, kCorrectionRange, names(Field::ABR_CORRECTION, 0));
    for (std::size_t i = 0; i < c.transforms.size(); ++i)
        check_range(c.transforms[i].values, kTransformRange, names(Field::TRANSFORM, i));
    // Other vents do not take levels, so a list given with one of them is left unchecked, here and
    // at the end.
    if (vent_takes_levels(c.vent))
        check_range(c.vent_levels, kVentRange, names(Field::VENT_LEVELS, 0));
    check_override(c.compression_override, names(Field::COMPRESSION_THRESHOLD, 0));
    check_override(c.expansion_override, names(Field::EXPANSION_THRESHOLD, 0));
    check_signals(c, names);
    check_bone_conduction(c, names);
    // The ranges of these lists were settled above; what follows asks whether they can take
    // effect. An empty correction passes.
    check_measured_list(c.abr_correction, names(Field::ABR_CORRECTION, 0),
                        "a measured nHL-to-eHL correction");
    check_transforms(c, names);
    // A list of thresholds needs two usable frequencies like any measured list, while one overall
    // level needs none, so the count is skipped for it.
    if (c.compression_override && !c.compression_override->overall)
        check_measured_list(c.compression_override->levels, names(Field::COMPRESSION_THRESHOLD, 0),
                            "a list of compression thresholds (give a number for one overall "
                            "level)");
    if (c.expansion_override && !c.expansion_override->overall)
        check_measured_list(c.expansion_override->levels, names(Field::EXPANSION_THRESHOLD, 0),
                            "a list of expansion thresholds (give a number for one overall "
                            "level)");
    // A custom or open vent without levels passes, since an empty list is accepted; a single level
    // does not.
    if (vent_takes_levels(c.vent))
        check_measured_list(c.vent_levels, names(Field::VENT_LEVELS, 0), "a vent's correction");
}

}  // namespace kelvra_client
