// The C enumerations of kelvra_c.h carry the engine's numbers.
#include "runtime/enumerations.h"

#include <tarvik/kelvra_c.h>

#include <type_traits>

namespace {

// Being constexpr, it lets the asserts below run while compiling: a wrong number stops the build,
// and nothing here costs time in the running program.
template <class E>
constexpr bool same(E engine, long c) {
    // Both sides are compared as long, so engine enumerations of different underlying types go
    // through one test.
    return static_cast<long>(kelvra::value_of(engine)) == c;
}

// Each pair ties one engine value to its C constant. The message names only the enumeration, so a
// failure has to be traced pair by pair. A value added to both headers is not noticed here until
// its own pair is added.
static_assert(same(kelvra::Transducer::INSERT_FOAMTIP, KELVRA_TRANSDUCER_INSERT_FOAMTIP) &&
                  same(kelvra::Transducer::INSERT_EARMOLD, KELVRA_TRANSDUCER_INSERT_EARMOLD) &&
                  same(kelvra::Transducer::ABR_FOAMTIP, KELVRA_TRANSDUCER_ABR_FOAMTIP) &&
                  same(kelvra::Transducer::ABR_EARMOLD, KELVRA_TRANSDUCER_ABR_EARMOLD) &&
                  same(kelvra::Transducer::HEADPHONE, KELVRA_TRANSDUCER_HEADPHONE) &&
                  same(kelvra::Transducer::SOUNDFIELD_0, KELVRA_TRANSDUCER_SOUNDFIELD_0) &&
                  same(kelvra::Transducer::SOUNDFIELD_45, KELVRA_TRANSDUCER_SOUNDFIELD_45) &&
                  same(kelvra::Transducer::SOUNDFIELD_90, KELVRA_TRANSDUCER_SOUNDFIELD_90) &&
                  same(kelvra::Transducer::EAR_CANAL_SPL, KELVRA_TRANSDUCER_EAR_CANAL_SPL),
              "Transducer: the C values differ from the engine's");
// Compares by name, not by position, so the two lists may be declared in different orders as long
// as the numbers agree.
static_assert(same(kelvra::Transform_Type::RECD, KELVRA_TRANSFORM_RECD) &&
                  same(kelvra::Transform_Type::REDD, KELVRA_TRANSFORM_REDD) &&
                  same(kelvra::Transform_Type::REUG, KELVRA_TRANSFORM_REUG) &&
                  same(kelvra::Transform_Type::AID_RECD, KELVRA_TRANSFORM_AID_RECD),
              "Transform_Type: the C values differ from the engine's");
// The angle in names such as AZIMUTH_45 is no promise about the number; equality with the C
// constant is all that is tested.
static_assert(same(kelvra::Procedure::DEFAULT, KELVRA_PROCEDURE_DEFAULT) &&
                  same(kelvra::Procedure::HA1_FOAMTIP, KELVRA_PROCEDURE_HA1_FOAMTIP) &&
                  same(kelvra::Procedure::HA2_FOAMTIP, KELVRA_PROCEDURE_HA2_FOAMTIP) &&
                  same(kelvra::Procedure::HA1_EARMOLD, KELVRA_PROCEDURE_HA1_EARMOLD) &&
                  same(kelvra::Procedure::HA2_EARMOLD, KELVRA_PROCEDURE_HA2_EARMOLD) &&
                  same(kelvra::Procedure::AZIMUTH_0, KELVRA_PROCEDURE_AZIMUTH_0) &&
                  same(kelvra::Procedure::AZIMUTH_45, KELVRA_PROCEDURE_AZIMUTH_45) &&
                  same(kelvra::Procedure::AZIMUTH_90, KELVRA_PROCEDURE_AZIMUTH_90),
              "Procedure: the C values differ from the engine's");
// fitting_result_build takes the client as a plain std::int32_t, so the compiler would not notice
// swapped numbers. An adult taken for a child would change the output corrections.
static_assert(same(kelvra::Client_Type::CHILD, KELVRA_CLIENT_CHILD) &&
                  same(kelvra::Client_Type::ADULT, KELVRA_CLIENT_ADULT),
              "Client_Type: the C values differ from the engine's");
// The program too reaches fitting_result_build as a plain integer, with no enumeration type to
// guard it there.
static_assert(same(kelvra::Program_Type::STANDARD, KELVRA_PROGRAM_STANDARD) &&
                  same(kelvra::Program_Type::SPEECH_WEIGHTED, KELVRA_PROGRAM_SPEECH_WEIGHTED),
              "Program_Type: the C values differ from the engine's");
// The C names carry no group prefix. The number matters because apply_output_corrections compares
// the stored integer with BINAURAL, and any other value counts as not binaural.
static_assert(same(kelvra::Binaural_Type::MONAURAL, KELVRA_MONAURAL) &&
                  same(kelvra::Binaural_Type::BINAURAL, KELVRA_BINAURAL),
              "Binaural_Type: the C values differ from the engine's");
// The circuit is also a plain integer in the build, and a retarget compares it with the stored one
// to decide whether the result can be reused.
static_assert(same(kelvra::Circuit_Type::LINEAR, KELVRA_CIRCUIT_LINEAR) &&
                  same(kelvra::Circuit_Type::COMPRESSION, KELVRA_CIRCUIT_COMPRESSION),
              "Circuit_Type: the C values differ from the engine's");
// fitting_result_targets treats a format it does not recognise as real-ear SPL, so a wrong number
// could give the wrong kind of target without any error.
static_assert(same(kelvra::Format::REAL_EAR_SPL, KELVRA_FORMAT_REAL_EAR_SPL) &&
                  same(kelvra::Format::REAL_EAR_AIDED_GAIN, KELVRA_FORMAT_REAL_EAR_AIDED_GAIN) &&
                  same(kelvra::Format::REAL_EAR_INSERTION_GAIN,
                       KELVRA_FORMAT_REAL_EAR_INSERTION_GAIN) &&
                  same(kelvra::Format::COUPLER_GAIN, KELVRA_FORMAT_COUPLER_GAIN) &&
                  same(kelvra::Format::COUPLER_SPL, KELVRA_FORMAT_COUPLER_SPL),
              "Format: the C values differ from the engine's");
// The style picks the RECD for the targets, and a kept RECD is taken back only for an equal style,
// so two styles must not be confused.
static_assert(same(kelvra::Style::BTE, KELVRA_STYLE_BTE) &&
                  same(kelvra::Style::ITC, KELVRA_STYLE_ITC) &&
                  same(kelvra::Style::ITE, KELVRA_STYLE_ITE) &&
                  same(kelvra::Style::BODY, KELVRA_STYLE_BODY) &&
                  same(kelvra::Style::CIC_DEEP, KELVRA_STYLE_CIC_DEEP) &&
                  same(kelvra::Style::CIC_SHALLOW, KELVRA_STYLE_CIC_SHALLOW) &&
                  same(kelvra::Style::BTE_FOAMTIP_DEEP, KELVRA_STYLE_BTE_FOAMTIP_DEEP) &&
                  same(kelvra::Style::BTE_FOAMTIP, KELVRA_STYLE_BTE_FOAMTIP),
              "Style: the C values differ from the engine's");
// signal_type_of accepts the run from SPEECH to COMPOSITE, so PURETONE has to keep a number
// between those two.
static_assert(same(kelvra::Signal_Kind::SPEECH, KELVRA_SIGNAL_SPEECH) &&
                  same(kelvra::Signal_Kind::PURETONE, KELVRA_SIGNAL_PURETONE) &&
                  same(kelvra::Signal_Kind::COMPOSITE, KELVRA_SIGNAL_COMPOSITE),
              "Signal_Kind: the C values differ from the engine's");
// These are the six values effort_of accepts; a new effort needs a case there as well as a pair
// here.
static_assert(same(kelvra::Effort::SOFT, KELVRA_EFFORT_SOFT) &&
                  same(kelvra::Effort::CONVERSATION, KELVRA_EFFORT_CONVERSATION) &&
                  same(kelvra::Effort::RAISED, KELVRA_EFFORT_RAISED) &&
                  same(kelvra::Effort::OWN_VOICE, KELVRA_EFFORT_OWN_VOICE) &&
                  same(kelvra::Effort::LOUD, KELVRA_EFFORT_LOUD) &&
                  same(kelvra::Effort::SHOUT, KELVRA_EFFORT_SHOUT),
              "Effort: the C values differ from the engine's");
// The names differ because a C++ enumerator cannot begin with a digit: MM_3_5 is matched with
// KELVRA_VENT_3_5MM. vent_size_of relies on NONE and OPEN being the lowest and highest.
static_assert(same(kelvra::Vent_Size::NONE, KELVRA_VENT_NONE) &&
                  same(kelvra::Vent_Size::MM_1, KELVRA_VENT_1MM) &&
                  same(kelvra::Vent_Size::MM_2, KELVRA_VENT_2MM) &&
                  same(kelvra::Vent_Size::MM_3_5, KELVRA_VENT_3_5MM) &&
                  same(kelvra::Vent_Size::CUSTOM, KELVRA_VENT_CUSTOM) &&
                  same(kelvra::Vent_Size::OPEN, KELVRA_VENT_OPEN),
              "Vent_Size: the C values differ from the engine's");
// NONE is a unit of its own and is compared like the rest; gains from fitting_result_targets carry
// the NONE tag, while real-ear SPL targets carry another.
static_assert(same(kelvra::Unit::NONE, KELVRA_UNIT_NONE) &&
                  same(kelvra::Unit::HL, KELVRA_UNIT_HL) &&
                  same(kelvra::Unit::RESPL, KELVRA_UNIT_RESPL) &&
                  same(kelvra::Unit::SF, KELVRA_UNIT_SF) &&
                  same(kelvra::Unit::NHL, KELVRA_UNIT_NHL) &&
                  same(kelvra::Unit::EHL, KELVRA_UNIT_EHL),
              "Unit: the C values differ from the engine's");

}  // namespace
