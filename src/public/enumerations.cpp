// The public enumerations of kelvra.h, input_signal.h, levels.h and
// venting_correction.h carry the engine's numbers.
#include "runtime/enumerations.h"

#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>
#include <tarvik/levels.h>
#include <tarvik/venting_correction.h>

namespace Tarvik {
namespace {

// Compares one engine enumerator with its public counterpart as a constant expression, so a
// mismatch stops the build instead of selecting the wrong option at run time.
template <class E, class P>
constexpr bool same(E engine, P pub) {
    // The public value is converted to the engine enumeration's underlying type, so plain numbers
    // are compared rather than two unrelated enumeration types.
    return kelvra::value_of(engine) == static_cast<std::underlying_type_t<E>>(pub);
}

// In facade.cpp, checked only tests that a caller's number lies between 0 and Engine::LAST and
// then casts it; these equalities make the cast land on the right enumerator. Pairs are listed by
// hand, so an enumerator added to both sides needs its own line here to be compared.
static_assert(same(kelvra::Transducer::INSERT_FOAMTIP, TRANSDUCER_INSERT_FOAMTIP) &&
                  same(kelvra::Transducer::INSERT_EARMOLD, TRANSDUCER_INSERT_EARMOLD) &&
                  same(kelvra::Transducer::ABR_FOAMTIP, TRANSDUCER_ABR_FOAMTIP) &&
                  same(kelvra::Transducer::ABR_EARMOLD, TRANSDUCER_ABR_EARMOLD) &&
                  same(kelvra::Transducer::HEADPHONE, TRANSDUCER_HEADPHONE) &&
                  same(kelvra::Transducer::SOUNDFIELD_0, TRANSDUCER_SOUNDFIELD_0) &&
                  same(kelvra::Transducer::SOUNDFIELD_45, TRANSDUCER_SOUNDFIELD_45) &&
                  same(kelvra::Transducer::SOUNDFIELD_90, TRANSDUCER_SOUNDFIELD_90) &&
                  same(kelvra::Transducer::EAR_CANAL_SPL, TRANSDUCER_EAR_CANAL_SPL),
              "Transducer: the public values differ from the engine's");
// Two numbers exchanged on one side would still pass the range test in check_transform_type, yet
// select another transform.
static_assert(same(kelvra::Transform_Type::RECD, TRANSFORM_RECD) &&
                  same(kelvra::Transform_Type::REDD, TRANSFORM_REDD) &&
                  same(kelvra::Transform_Type::REUG, TRANSFORM_REUG) &&
                  same(kelvra::Transform_Type::AID_RECD, TRANSFORM_AID_RECD),
              "Transform_Type: the public values differ from the engine's");
// The HA1, HA2 and azimuth procedures share one enumeration, so check_procedure cannot tell from a
// number which group was meant.
static_assert(same(kelvra::Procedure::DEFAULT, PROCEDURE_DEFAULT) &&
                  same(kelvra::Procedure::HA1_FOAMTIP, PROCEDURE_HA1_FOAMTIP) &&
                  same(kelvra::Procedure::HA2_FOAMTIP, PROCEDURE_HA2_FOAMTIP) &&
                  same(kelvra::Procedure::HA1_EARMOLD, PROCEDURE_HA1_EARMOLD) &&
                  same(kelvra::Procedure::HA2_EARMOLD, PROCEDURE_HA2_EARMOLD) &&
                  same(kelvra::Procedure::AZIMUTH_0, PROCEDURE_AZIMUTH_0) &&
                  same(kelvra::Procedure::AZIMUTH_45, PROCEDURE_AZIMUTH_45) &&
                  same(kelvra::Procedure::AZIMUTH_90, PROCEDURE_AZIMUTH_90),
              "Procedure: the public values differ from the engine's");
// Inside namespace Tarvik a bare Client_Type is the public enumeration, hence the kelvra:: prefix.
// With CHILD and ADULT swapped on one side, check_client would accept both and return the opposite
// client.
static_assert(same(kelvra::Client_Type::CHILD, CLIENT_CHILD) &&
                  same(kelvra::Client_Type::ADULT, CLIENT_ADULT),
              "Client_Type: the public values differ from the engine's");
static_assert(same(kelvra::Program_Type::STANDARD, PROGRAM_STANDARD) &&
                  same(kelvra::Program_Type::SPEECH_WEIGHTED, PROGRAM_SPEECH_WEIGHTED),
              "Program_Type: the public values differ from the engine's");
// engine_binaural does not throw: it turns a number other than the engine's BINAURAL into
// MONAURAL. A public BINAURAL numbered differently would silently become monaural.
static_assert(same(kelvra::Binaural_Type::MONAURAL, MONAURAL) &&
                  same(kelvra::Binaural_Type::BINAURAL, BINAURAL),
              "Binaural_Type: the public values differ from the engine's");
static_assert(same(kelvra::Circuit_Type::LINEAR, CIRCUIT_LINEAR) &&
                  same(kelvra::Circuit_Type::COMPRESSION, CIRCUIT_COMPRESSION),
              "Circuit_Type: the public values differ from the engine's");
// check_format carries the number across unchanged, so renumbering one side alone would turn one
// output format into another.
static_assert(same(kelvra::Format::REAL_EAR_SPL, FORMAT_REAL_EAR_SPL) &&
                  same(kelvra::Format::REAL_EAR_AIDED_GAIN, FORMAT_REAL_EAR_AIDED_GAIN) &&
                  same(kelvra::Format::REAL_EAR_INSERTION_GAIN, FORMAT_REAL_EAR_INSERTION_GAIN) &&
                  same(kelvra::Format::COUPLER_GAIN, FORMAT_COUPLER_GAIN) &&
                  same(kelvra::Format::COUPLER_SPL, FORMAT_COUPLER_SPL),
              "Format: the public values differ from the engine's");
static_assert(same(kelvra::Style::BTE, STYLE_BTE) && same(kelvra::Style::ITC, STYLE_ITC) &&
                  same(kelvra::Style::ITE, STYLE_ITE) && same(kelvra::Style::BODY, STYLE_BODY) &&
                  same(kelvra::Style::CIC_DEEP, STYLE_CIC_DEEP) &&
                  same(kelvra::Style::CIC_SHALLOW, STYLE_CIC_SHALLOW) &&
                  same(kelvra::Style::BTE_FOAMTIP_DEEP, STYLE_BTE_FOAMTIP_DEEP) &&
                  same(kelvra::Style::BTE_FOAMTIP, STYLE_BTE_FOAMTIP),
              "Style: the public values differ from the engine's");
static_assert(same(kelvra::Signal_Kind::SPEECH, SPEECH) &&
                  same(kelvra::Signal_Kind::PURETONE, PURETONE) &&
                  same(kelvra::Signal_Kind::COMPOSITE, COMPOSITE),
              "Signal_Kind: the public values differ from the engine's");
// The two sides spell their names differently (SOFT and Soft), so the pairing is made by hand and
// the assertion vouches only for the numbers.
static_assert(same(kelvra::Effort::SOFT, Soft) &&
                  same(kelvra::Effort::CONVERSATION, Conversation) &&
                  same(kelvra::Effort::RAISED, Raised) &&
                  same(kelvra::Effort::OWN_VOICE, Own_Voice) && same(kelvra::Effort::LOUD, Loud) &&
                  same(kelvra::Effort::SHOUT, Shout),
              "Effort: the public values differ from the engine's");
// The public sizes are scoped to Venting_Correction and put the unit last: MM_3_5 pairs with
// VENT_3_5MM.
static_assert(same(kelvra::Vent_Size::NONE, Venting_Correction::VENT_NONE) &&
                  same(kelvra::Vent_Size::MM_1, Venting_Correction::VENT_1MM) &&
                  same(kelvra::Vent_Size::MM_2, Venting_Correction::VENT_2MM) &&
                  same(kelvra::Vent_Size::MM_3_5, Venting_Correction::VENT_3_5MM) &&
                  same(kelvra::Vent_Size::CUSTOM, Venting_Correction::VENT_CUSTOM) &&
                  same(kelvra::Vent_Size::OPEN, Venting_Correction::VENT_OPEN),
              "Vent_Size: the public values differ from the engine's");
// units_to_tag and tag_to_units work through the public names and would survive renumbering; this
// ties the numbers themselves to the engine's Unit.
static_assert(same(kelvra::Unit::NONE, DataContainer::NONE) &&
                  same(kelvra::Unit::HL, DataContainer::HL) &&
                  same(kelvra::Unit::RESPL, DataContainer::reSPL) &&
                  same(kelvra::Unit::SF, DataContainer::SF) &&
                  same(kelvra::Unit::NHL, DataContainer::nHL) &&
                  same(kelvra::Unit::EHL, DataContainer::eHL),
              "Unit: the public values differ from the engine's");

}  // namespace
}  // namespace Tarvik
