// The option enumerations, one definition each. The public enumerations of
// kelvra.h and kelvra_c.h carry the same numbers, which the public rooms
// check at compile time against these. LAST names the highest value.
#ifndef KELVRA_RUNTIME_ENUMERATIONS_H
#define KELVRA_RUNTIME_ENUMERATIONS_H

#include <cstdint>
#include <type_traits>

namespace kelvra {

// The transducer an assessment was measured with.
enum class Transducer : std::uint32_t {
    INSERT_FOAMTIP = 0,
    INSERT_EARMOLD = 1,
    ABR_FOAMTIP = 2,
    ABR_EARMOLD = 3,
    HEADPHONE = 4,
    SOUNDFIELD_0 = 5,
    SOUNDFIELD_45 = 6,
    SOUNDFIELD_90 = 7,
    EAR_CANAL_SPL = 8,
    LAST = EAR_CANAL_SPL
};

// The transform an assessment may carry.
enum class Transform_Type : std::uint32_t {
    RECD = 0,
    REDD = 1,
    REUG = 2,
    AID_RECD = 3,
    LAST = AID_RECD
};

// How a transform was measured: coupling and coupler of a RECD, azimuth of a REUG.
enum class Procedure : std::uint32_t {
    DEFAULT = 0,
    HA1_FOAMTIP = 1,
    HA2_FOAMTIP = 2,
    HA1_EARMOLD = 3,
    HA2_EARMOLD = 4,
    AZIMUTH_0 = 5,
    AZIMUTH_45 = 6,
    AZIMUTH_90 = 7,
    LAST = AZIMUTH_90
};

// The targets' population. The engine takes any value: only ADULT is adult.
enum class Client_Type : std::int32_t { CHILD = 0, ADULT = 1, LAST = ADULT };
// The prescription's program.
enum class Program_Type : std::int32_t {
    STANDARD = 0,
    SPEECH_WEIGHTED = 1,
    LAST = SPEECH_WEIGHTED
};
// Binaural listening; the engine takes any value: only BINAURAL is binaural.
enum class Binaural_Type : std::int32_t { MONAURAL = 0, BINAURAL = 1, LAST = BINAURAL };
// A linear circuit, or one with compression.
enum class Circuit_Type : std::int32_t { LINEAR = 0, COMPRESSION = 1, LAST = COMPRESSION };

// What the targets are: ear-canal levels, real-ear gains, or coupler gain
// and levels.
enum class Format : std::uint32_t {
    REAL_EAR_SPL = 0,
    REAL_EAR_AIDED_GAIN = 1,
    REAL_EAR_INSERTION_GAIN = 2,
    COUPLER_GAIN = 3,
    COUPLER_SPL = 4,
    LAST = COUPLER_SPL
};

// The hearing aid's style.
enum class Style : std::uint32_t {
    BTE = 0,
    ITC = 1,
    ITE = 2,
    BODY = 3,
    CIC_DEEP = 4,
    CIC_SHALLOW = 5,
    BTE_FOAMTIP_DEEP = 6,
    BTE_FOAMTIP = 7,
    LAST = BTE_FOAMTIP
};

// The input signal's kind.
enum class Signal_Kind : std::int32_t { SPEECH = 0, PURETONE = 1, COMPOSITE = 2, LAST = COMPOSITE };

// The standard vocal efforts, each its overall level in dB.
enum class Effort : std::int32_t {
    SOFT = 52,
    CONVERSATION = 60,
    RAISED = 65,
    OWN_VOICE = 72,
    LOUD = 74,
    SHOUT = 83
};

// The standard vent sizes; CUSTOM and OPEN take the vent's own dimensions.
enum class Vent_Size : std::int32_t {
    NONE = 0,
    MM_1 = 1,
    MM_2 = 2,
    MM_3_5 = 3,
    CUSTOM = 4,
    OPEN = 5,
    LAST = OPEN
};

// The unit of a container's levels.
enum class Unit : std::int32_t {
    NONE = 0,
    HL = 1,
    RESPL = 2,
    SF = 3,
    NHL = 4,
    EHL = 5,
    LAST = EHL
};

// An enumeration's number.
template <class E>
constexpr std::underlying_type_t<E> value_of(E value) {
    return static_cast<std::underlying_type_t<E>>(value);
}

}  // namespace kelvra

#endif
