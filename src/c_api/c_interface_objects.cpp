// The C interface's companion objects: test signals, channel layouts, vents.
#include "c_api/c_interface.h"

using kelvra_c::Call_Error;
using kelvra_c::guard;
using kelvra_c::required;

namespace {

using Size = Tarvik::Venting_Correction::STD_Venting_Size;

// Hands a new handle to *out (checked first, so nothing is made for a null out).
template <class T, class Make>
kelvra_status make_handle(const char* call, T** out, Make&& make) {
    // Refusals from required and from the check helpers below leave as a thrown Call_Error, so
    // make must run inside the guarded body and not before it.
    return guard(call, [&] {
        // Once out is accepted it is set to null before make runs: a refused call leaves null
        // there and not the caller's earlier pointer, which the caller must have freed or kept
        // elsewhere.
        required(out, "out");
        *out = nullptr;
        *out = make();
        return KELVRA_OK;
    });
}

// Writes one of an object's level lists through the report carrier.
template <class Fill>
kelvra_status fill_levels(const char* call, kelvra_levels* out, Fill&& fill) {
    return guard(call, [&] {
        // One name for each output, in the order of the list handed to outputs; a second output
        // would need its name added at the same place.
        static const char* const names[] = {"out"};
        kelvra_c::Outputs outputs({required(out, "out")}, names);
        // fill may throw, as it does for a null signal or vent, and then finish is not reached.
        fill(outputs[0]);
        return outputs.finish(call);
    });
}

// The C values the C++ classes take without a check of their own.
Tarvik::Verification_Signal signal_type_of(int type) {
    // Takes the C values as one unbroken run from SPEECH to COMPOSITE; a type added beyond either
    // end is refused until the bound is moved.
    if (type < KELVRA_SIGNAL_SPEECH || type > KELVRA_SIGNAL_COMPOSITE)
        throw Call_Error{KELVRA_INVALID_INPUT_SIGNAL, "signal_type"};
    // The number is carried over unchanged, so the C constants and Tarvik::Verification_Signal
    // must share their numbering.
    return static_cast<Tarvik::Verification_Signal>(type);
}

Tarvik::Signal_Level effort_of(int effort) {
    // Lists the accepted values one by one: a number lying between two efforts is refused, where a
    // test of the two ends would let it through.
    switch (effort) {
        case KELVRA_EFFORT_SOFT:
        case KELVRA_EFFORT_CONVERSATION:
        case KELVRA_EFFORT_RAISED:
        case KELVRA_EFFORT_OWN_VOICE:
        case KELVRA_EFFORT_LOUD:
        case KELVRA_EFFORT_SHOUT:
            return static_cast<Tarvik::Signal_Level>(effort);
    }
    throw Call_Error{KELVRA_INVALID_INPUT_SIGNAL, "effort", "(no KELVRA_EFFORT_* value)"};
}

Size vent_size_of(int size) {
    // Both ends belong to the range, so KELVRA_VENT_NONE and KELVRA_VENT_OPEN pass and only
    // numbers outside them throw.
    if (size < KELVRA_VENT_NONE || size > KELVRA_VENT_OPEN)
        throw Call_Error{KELVRA_INVALID_VENTING_SIZE, "size"};
    return static_cast<Size>(size);
}

// Channel_Array ignores what is out of its bounds; this interface refuses it.
int channel_count_of(int count) {
    // By the bounds in the message, 1 and 17 pass while 0 and 18 throw. The 17 is written out in
    // the text and must follow the constant if that changes.
    if (count < 1 || count > Tarvik::NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES)
        throw Call_Error{KELVRA_CHANNEL_ARRAY_BOUND_LIMITS, "count", "(from 1 to 17)"};
    return count;
}

// Cut-offs are numbered from 1 to size() inclusive. An empty layout skips the loop and holds
// nothing.
bool holds_cutoff(const Tarvik::Channel_Array& a, unsigned short frequency) {
    for (int i = 1; i <= a.size(); ++i)
        if (a[i] == frequency) return true;
    return false;
}

void check_added_cutoff(const Tarvik::Channel_Array& a, unsigned short frequency) {
    // The last cut-off is taken as the highest. With 2000 in last place, 1500 and 2000 pass and
    // 2500 throws; an equal frequency is left to the class. The size is tested first, so an empty
    // layout is refused without reading a cut-off.
    if (a.size() == 0 || frequency > a[a.size()])
        throw Call_Error{KELVRA_CHANNEL_ARRAY_BOUND_LIMITS, "frequency",
                         "(above the highest cut-off)"};
}

// Asks the signal itself by filling a fresh container with its sound-field levels; a single level
// is enough for true.
bool has_levels(const Tarvik::Input_Signal& signal) {
    Tarvik::DataContainer levels;
    signal.soundfield_level(&levels);
    return levels.size() > 0;
}

// A signal made from the library's spectra has levels once the data is
// loaded; without them it would give every targets call nothing. A soft
// speech signal of the same age and type tells whether any data is loaded.
// A pure tone above the spectra is the exception: it carries only its
// overall level, from which the library prescribes.
kelvra_signal* with_levels(kelvra_signal* signal, unsigned short age_months,
                           Tarvik::Verification_Signal type, double level) {
    // Takes charge of the new handle: it is either returned to the caller or destroyed before the
    // throw.
    if (has_levels(signal->object)) return signal;
    // The comparison is strict: a pure tone exactly at the top of the range still has to have
    // levels of its own.
    const bool above_spectra = type == Tarvik::PURETONE && level > Tarvik::SPEECH_LEVEL_RANGE.high;
    if (above_spectra && has_levels(Tarvik::Input_Signal(age_months, Tarvik::Soft, type)))
        return signal;
    // Nothing else holds the handle yet, as make_handle stores it only after make returns, so
    // throwing without this would leak it.
    kelvra_c::destroy(signal);
    throw Call_Error{KELVRA_ERROR_NO_DATA,
                     "the signal's spectrum (call kelvra_load_data first, with a complete file)"};
}

// A signal of the caller's bands is carried to the ear canal by the open-ear
// gain of the reference data: without it the signal has no ear-canal levels
// and every targets call would give nothing.
kelvra_signal* with_ear_canal_levels(kelvra_signal* signal) {
    Tarvik::DataContainer real_ear;
    signal->object.real_ear_level(&real_ear);
    if (real_ear.size() > 0) return signal;
    // Must be read before the handle is destroyed. It separates two causes of missing ear-canal
    // levels: no band given at all, which is the caller's argument, and bands that could not be
    // carried over for lack of data.
    const bool banded = has_levels(signal->object);
    kelvra_c::destroy(signal);
    if (!banded)
        throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, "levels",
                         "(no bands: every level is KELVRA_NO_LEVEL)"};
    throw Call_Error{KELVRA_ERROR_NO_DATA,
                     "the signal's ear-canal levels (call kelvra_load_data first)"};
}

}  // namespace

extern "C" {

kelvra_status kelvra_signal_create_effort(unsigned short age_months, int effort, int signal_type,
                                          kelvra_signal** out) {
    return make_handle(__func__, out, [&] {
        // Both numbers are converted before a signal is created, so a bad one has nothing to clean
        // up. With both wrong, signal_type is the one reported.
        const Tarvik::Verification_Signal type = signal_type_of(signal_type);
        const Tarvik::Signal_Level level = effort_of(effort);
        // The effort also goes to with_levels as its level, converted to double.
        return with_levels(kelvra_c::create<kelvra_signal>(age_months, level, type), age_months,
                           type, level);
    });
}

kelvra_status kelvra_signal_create_level(unsigned short age_months, double level, int signal_type,
                                         kelvra_signal** out) {
    return make_handle(__func__, out, [&] {
        kelvra_c::check_level(level, "level");
        // Refused ahead of the range test, so the caller is told that no level was given and not
        // that it is out of range.
        if (level == KELVRA_NO_LEVEL)
            throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, "level", "(no level)"};
        const Tarvik::Verification_Signal type = signal_type_of(signal_type);
        // The permitted range depends on the signal type, which is why the type is converted
        // first.
        kelvra_c::check_in_range(level, -1, Tarvik::signal_level_range(type), "level",
                                 KELVRA_INVALID_INPUT_SIGNAL);
        return with_levels(kelvra_c::create<kelvra_signal>(age_months, level, type), age_months,
                           type, level);
    });
}

kelvra_status kelvra_signal_create_levels(const kelvra_level* levels, size_t count, int signal_type,
                                          kelvra_signal** out) {
    return make_handle(__func__, out, [&] {
        const Tarvik::Verification_Signal type = signal_type_of(signal_type);
        // A signal of no bands gets no targets from any call.
        if (count == 0) throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, "levels", "(no bands)"};
        // The bands are checked against BAND_LEVEL_RANGE here; the object must outlive the create
        // call below, which reads its data.
        const kelvra_c::Elements elements(levels, count, "levels", &Tarvik::BAND_LEVEL_RANGE);
        // No age is given for such a signal, and its check is on the ear-canal levels instead of
        // the library's spectra.
        return with_ear_canal_levels(
            kelvra_c::create<kelvra_signal>(elements.data(), elements.size(), type));
    });
}

// Ends the life of a handle from any of the three create calls; it must not be used afterwards.
void kelvra_signal_free(kelvra_signal* signal) { kelvra_c::destroy(signal); }

kelvra_status kelvra_signal_real_ear(const kelvra_signal* signal, kelvra_levels* out) {
    return fill_levels(__func__, out, [&](Tarvik::DataContainer* c) {
        // The signal is checked only once the output is accepted, so with both null it is out that
        // is reported.
        required(signal, "signal")->object.real_ear_level(c);
    });
}

kelvra_status kelvra_signal_sound_field(const kelvra_signal* signal, kelvra_levels* out) {
    return fill_levels(__func__, out, [&](Tarvik::DataContainer* c) {
        required(signal, "signal")->object.soundfield_level(c);
    });
}

kelvra_status kelvra_channels_create(int channels, kelvra_channels** out) {
    return make_handle(__func__, out, [&] {
        // The count is checked while the argument is evaluated, so a refused count throws before a
        // handle exists.
        return kelvra_c::create<kelvra_channels>(channel_count_of(channels));
    });
}

void kelvra_channels_free(kelvra_channels* channels) { kelvra_c::destroy(channels); }

kelvra_status kelvra_channels_set_count(kelvra_channels* channels, int count) {
    return guard(__func__, [&] {
        auto& layout = required(channels, "channels")->object;
        // The count is checked before the layout is touched, so a refused call leaves the layout
        // as it was.
        layout.set_number_of_channels(channel_count_of(count));
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_add_cutoff(kelvra_channels* channels, unsigned short frequency) {
    return guard(__func__, [&] {
        auto& layout = required(channels, "channels")->object;
        check_added_cutoff(layout, frequency);
        layout.add_cutoff_frequency(frequency);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_add_crossover(kelvra_channels* channels, unsigned short frequency) {
    return guard(__func__, [&] {
        auto& layout = required(channels, "channels")->object;
        // A crossover is held to the same limit as a cut-off: it may not lie above the highest one
        // present, and an empty layout takes none.
        check_added_cutoff(layout, frequency);
        layout.add_crossover_frequency(frequency);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_remove_cutoff(kelvra_channels* channels, unsigned short frequency) {
    return guard(__func__, [&] {
        auto& layout = required(channels, "channels")->object;
        // Only an exact match counts: with 1000 and 2000 present, 1500 is refused and the layout
        // stays unchanged.
        if (!holds_cutoff(layout, frequency))
            throw Call_Error{KELVRA_CHANNEL_ARRAY_BOUND_LIMITS, "frequency", "(no cut-off)"};
        layout.remove_cutoff_frequency(frequency);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_remove_channel(kelvra_channels* channels, int channel) {
    return guard(__func__, [&] {
        auto& layout = required(channels, "channels")->object;
        // An empty layout has no valid channel, since even 1 is above its size of 0.
        if (channel < 1 || channel > layout.size())
            throw Call_Error{KELVRA_CHANNEL_ARRAY_BOUND_LIMITS, "channel",
                             "(from 1 to the channel count)"};
        layout.remove_channel(channel);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_count(const kelvra_channels* channels, int* count) {
    // Both pointers are checked before the store, so a refused call leaves the caller's count
    // unwritten.
    return guard(__func__, [&] {
        *required(count, "count") = required(channels, "channels")->object.size();
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_channel_of(const kelvra_channels* channels, unsigned short frequency,
                                         int* channel) {
    return guard(__func__, [&] {
        *required(channel, "channel") =
            required(channels, "channels")->object.get_channel(frequency);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_cutoff(const kelvra_channels* channels, int channel,
                                     unsigned short* frequency) {
    // Channels count from 1 here too, so the number given by kelvra_channels_count names the last
    // cut-off.
    return guard(__func__, [&] {
        *required(frequency, "frequency") = required(channels, "channels")->object[channel];
        return KELVRA_OK;
    });
}

kelvra_status kelvra_vent_create(int size, const kelvra_level* levels, size_t count,
                                 kelvra_vent** out) {
    return make_handle(__func__, out, [&] {
        const Size checked = vent_size_of(size);
        // Null with a count of 0 means no correction from the caller, for any size, custom and
        // open included. Null with another count goes on to the Elements check.
        if (levels == nullptr && count == 0) return kelvra_c::create<kelvra_vent>(checked);
        // Only a custom and an open vent use the caller's correction.
        const bool own = checked == Size::VENT_CUSTOM || checked == Size::VENT_OPEN;
        // For the other sizes no range is passed, so levels they do not use are not held to
        // VENT_RANGE.
        const kelvra_c::Elements elements(levels, count, "levels",
                                          own ? &Tarvik::VENT_RANGE : nullptr);
        return kelvra_c::create<kelvra_vent>(elements.data(), elements.size(), checked);
    });
}

void kelvra_vent_free(kelvra_vent* vent) { kelvra_c::destroy(vent); }

kelvra_status kelvra_vent_levels(const kelvra_vent* vent, kelvra_levels* out) {
    // Assigns the vent's levels over the whole container, where the signal calls have the object
    // fill it.
    return fill_levels(__func__, out,
                       [&](Tarvik::DataContainer* c) { *c = required(vent, "vent")->object; });
}

}  // extern "C"
