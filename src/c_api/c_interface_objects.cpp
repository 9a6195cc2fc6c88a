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
    return guard(call, [&] {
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
        static const char* const names[] = {"out"};
        kelvra_c::Outputs outputs({required(out, "out")}, names);
        fill(outputs[0]);
        return outputs.finish(call);
    });
}

}  // namespace

extern "C" {

kelvra_status kelvra_signal_create_effort(unsigned short age_months, int effort, int signal_type,
                                          kelvra_signal** out) {
    return make_handle(__func__, out, [&] {
        return kelvra_c::create<kelvra_signal>(
            age_months, static_cast<Tarvik::Signal_Level>(effort),
            static_cast<Tarvik::Verification_Signal>(signal_type));
    });
}

kelvra_status kelvra_signal_create_level(unsigned short age_months, double level, int signal_type,
                                         kelvra_signal** out) {
    return make_handle(__func__, out, [&] {
        return kelvra_c::create<kelvra_signal>(
            age_months, level, static_cast<Tarvik::Verification_Signal>(signal_type));
    });
}

kelvra_status kelvra_signal_create_levels(const kelvra_level* levels, size_t count, int signal_type,
                                          kelvra_signal** out) {
    return make_handle(__func__, out, [&] {
        const kelvra_c::Elements elements(levels, count, "levels");
        return kelvra_c::create<kelvra_signal>(
            elements.data(), elements.size(),
            static_cast<Tarvik::Verification_Signal>(signal_type));
    });
}

void kelvra_signal_free(kelvra_signal* signal) { kelvra_c::destroy(signal); }

kelvra_status kelvra_signal_real_ear(const kelvra_signal* signal, kelvra_levels* out) {
    return fill_levels(__func__, out, [&](Tarvik::DataContainer* c) {
        required(signal, "signal")->object.real_ear_level(c);
    });
}

kelvra_status kelvra_signal_sound_field(const kelvra_signal* signal, kelvra_levels* out) {
    return fill_levels(__func__, out, [&](Tarvik::DataContainer* c) {
        required(signal, "signal")->object.soundfield_level(c);
    });
}

kelvra_status kelvra_channels_create(int channels, kelvra_channels** out) {
    return make_handle(__func__, out, [&] { return kelvra_c::create<kelvra_channels>(channels); });
}

void kelvra_channels_free(kelvra_channels* channels) { kelvra_c::destroy(channels); }

kelvra_status kelvra_channels_set_count(kelvra_channels* channels, int count) {
    return guard(__func__, [&] {
        required(channels, "channels")->object.set_number_of_channels(count);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_add_cutoff(kelvra_channels* channels, unsigned short frequency) {
    return guard(__func__, [&] {
        required(channels, "channels")->object.add_cutoff_frequency(frequency);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_add_crossover(kelvra_channels* channels, unsigned short frequency) {
    return guard(__func__, [&] {
        required(channels, "channels")->object.add_crossover_frequency(frequency);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_remove_cutoff(kelvra_channels* channels, unsigned short frequency) {
    return guard(__func__, [&] {
        required(channels, "channels")->object.remove_cutoff_frequency(frequency);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_remove_channel(kelvra_channels* channels, int channel) {
    return guard(__func__, [&] {
        required(channels, "channels")->object.remove_channel(channel);
        return KELVRA_OK;
    });
}

kelvra_status kelvra_channels_count(const kelvra_channels* channels, int* count) {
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
    return guard(__func__, [&] {
        *required(frequency, "frequency") = required(channels, "channels")->object[channel];
        return KELVRA_OK;
    });
}

kelvra_status kelvra_vent_create(int size, const kelvra_level* levels, size_t count,
                                 kelvra_vent** out) {
    return make_handle(__func__, out, [&] {
        if (levels == nullptr && count == 0) {
            return kelvra_c::create<kelvra_vent>(static_cast<Size>(size));
        }
        const kelvra_c::Elements elements(levels, count, "levels");
        return kelvra_c::create<kelvra_vent>(elements.data(), elements.size(),
                                             static_cast<Size>(size));
    });
}

void kelvra_vent_free(kelvra_vent* vent) { kelvra_c::destroy(vent); }

kelvra_status kelvra_vent_levels(const kelvra_vent* vent, kelvra_levels* out) {
    return fill_levels(__func__, out,
                       [&](Tarvik::DataContainer* c) { *c = required(vent, "vent")->object; });
}

}  // extern "C"
