/*
 * Translates between the words of client files and the library's enumeration values, in both
 * directions. Each kind of setting has its own table, reached through a function that returns a
 * reference to it, and the Vocabulary methods search whichever table they are called on. value_of
 * builds on find and turns a miss into an InputError whose text comes from choices. Values travel
 * as plain int, so the caller has to pair each one with the enumeration of the table it came from.
 */
#include "vocabulary.h"

#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>
#include <tarvik/venting_correction.h>

#include "input_error.h"
#include "text.h"

namespace kelvra_client {

// Compares whole words, case included: in units() "HL" is found and "hl" is not. The optional
// keeps a miss apart from a word whose value is 0.
std::optional<int> Vocabulary::find(const std::string& word) const {
    for (const Word& w : words) {
        if (word == w.word) return w.value;
    }
    return std::nullopt;
}

int Vocabulary::value_of(const std::string& word, const std::string& where) const {
    const auto value = find(word);
    // Tests whether there is a value, not whether it is non-zero: "speech" stands for 0 and has to
    // be accepted.
    if (!value)
        throw InputError(where, "unknown " + std::string(what) + " \"" + visible(word) +
                                    "\" (expected " + choices() + ")");
    return *value;
}

// Returns the first word with that value, so if two words shared one, the earlier in the table
// would be written out.
const char* Vocabulary::word_of(int value) const {
    for (const Word& w : words) {
        if (w.value == value) return w.word;
    }
    return "";
}

std::string Vocabulary::choices() const {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The separator goes before each word but the first, and the last one gets " or ". The
        // signal types come out as "speech", "pure-tone" or "composite", two words have no comma,
        // and an empty table gives an empty string.
        if (i > 0) out += (i + 1 == words.size()) ? " or " : ", ";
        out += '"';
        out += words[i].word;
        out += '"';
    }
    return out;
}

// Each word with the public enumeration value it stands for.
const Vocabulary& transducers() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good; C++ makes this initialisation safe when several threads arrive at once. The order of
    // the entries is the order in which choices() lists them. The tables below work the same way.
    static const Vocabulary v{"transducer",
                              {{"insert-foamtip", Tarvik::TRANSDUCER_INSERT_FOAMTIP},
                               {"insert-earmold", Tarvik::TRANSDUCER_INSERT_EARMOLD},
                               {"abr-foamtip", Tarvik::TRANSDUCER_ABR_FOAMTIP},
                               {"abr-earmold", Tarvik::TRANSDUCER_ABR_EARMOLD},
                               {"headphone", Tarvik::TRANSDUCER_HEADPHONE},
                               {"soundfield-0", Tarvik::TRANSDUCER_SOUNDFIELD_0},
                               {"soundfield-45", Tarvik::TRANSDUCER_SOUNDFIELD_45},
                               {"soundfield-90", Tarvik::TRANSDUCER_SOUNDFIELD_90},
                               {"ear-canal-spl", Tarvik::TRANSDUCER_EAR_CANAL_SPL}}};
    return v;
}

const Vocabulary& units() {
    static const Vocabulary v{"unit",
                              {{"none", Tarvik::DataContainer::NONE},
                               {"HL", Tarvik::DataContainer::HL},
                               {"SPL", Tarvik::DataContainer::reSPL},
                               {"SF", Tarvik::DataContainer::SF},
                               {"nHL", Tarvik::DataContainer::nHL},
                               {"eHL", Tarvik::DataContainer::eHL}}};
    return v;
}

const Vocabulary& transform_types() {
    static const Vocabulary v{"transform type",
                              {{"recd", Tarvik::TRANSFORM_RECD},
                               {"redd", Tarvik::TRANSFORM_REDD},
                               {"reug", Tarvik::TRANSFORM_REUG},
                               {"aid-recd", Tarvik::TRANSFORM_AID_RECD}}};
    return v;
}

const Vocabulary& procedures() {
    static const Vocabulary v{"procedure",
                              {{"default", Tarvik::PROCEDURE_DEFAULT},
                               {"ha1-foamtip", Tarvik::PROCEDURE_HA1_FOAMTIP},
                               {"ha2-foamtip", Tarvik::PROCEDURE_HA2_FOAMTIP},
                               {"ha1-earmold", Tarvik::PROCEDURE_HA1_EARMOLD},
                               {"ha2-earmold", Tarvik::PROCEDURE_HA2_EARMOLD},
                               {"azimuth-0", Tarvik::PROCEDURE_AZIMUTH_0},
                               {"azimuth-45", Tarvik::PROCEDURE_AZIMUTH_45},
                               {"azimuth-90", Tarvik::PROCEDURE_AZIMUTH_90}}};
    return v;
}

// Some words begin with others, such as "bte" and "bte-foamtip"; since find compares whole words,
// their order does not affect the lookup.
const Vocabulary& styles() {
    static const Vocabulary v{"style",
                              {{"bte", Tarvik::STYLE_BTE},
                               {"itc", Tarvik::STYLE_ITC},
                               {"ite", Tarvik::STYLE_ITE},
                               {"body", Tarvik::STYLE_BODY},
                               {"cic-deep", Tarvik::STYLE_CIC_DEEP},
                               {"cic-shallow", Tarvik::STYLE_CIC_SHALLOW},
                               {"bte-foamtip-deep", Tarvik::STYLE_BTE_FOAMTIP_DEEP},
                               {"bte-foamtip", Tarvik::STYLE_BTE_FOAMTIP}}};
    return v;
}

const Vocabulary& circuits() {
    static const Vocabulary v{
        "circuit",
        {{"linear", Tarvik::CIRCUIT_LINEAR}, {"compression", Tarvik::CIRCUIT_COMPRESSION}}};
    return v;
}

// The sizes are words, not parsed numbers, so "3.5mm" is found but "3.50mm" is an error.
const Vocabulary& vents() {
    static const Vocabulary v{"vent",
                              {{"none", Tarvik::Venting_Correction::VENT_NONE},
                               {"1mm", Tarvik::Venting_Correction::VENT_1MM},
                               {"2mm", Tarvik::Venting_Correction::VENT_2MM},
                               {"3.5mm", Tarvik::Venting_Correction::VENT_3_5MM},
                               {"custom", Tarvik::Venting_Correction::VENT_CUSTOM},
                               {"open", Tarvik::Venting_Correction::VENT_OPEN}}};
    return v;
}

const Vocabulary& programs() {
    static const Vocabulary v{"program",
                              {{"standard", Tarvik::PROGRAM_STANDARD},
                               {"speech-weighted", Tarvik::PROGRAM_SPEECH_WEIGHTED}}};
    return v;
}

// The table's name goes into the message as it stands: unknown client type "x" (expected "child"
// or "adult").
const Vocabulary& client_types() {
    static const Vocabulary v{"client type",
                              {{"child", Tarvik::CLIENT_CHILD}, {"adult", Tarvik::CLIENT_ADULT}}};
    return v;
}

const Vocabulary& formats() {
    static const Vocabulary v{"format",
                              {{"real-ear-spl", Tarvik::FORMAT_REAL_EAR_SPL},
                               {"real-ear-aided-gain", Tarvik::FORMAT_REAL_EAR_AIDED_GAIN},
                               {"real-ear-insertion-gain", Tarvik::FORMAT_REAL_EAR_INSERTION_GAIN},
                               {"coupler-gain", Tarvik::FORMAT_COUPLER_GAIN},
                               {"coupler-spl", Tarvik::FORMAT_COUPLER_SPL}}};
    return v;
}

// These values are speech levels in dB, not a running count: "average" gives 60 and "raised" 65. A
// level between them, such as 62, has no word, and word_of returns "" for it.
const Vocabulary& efforts() {
    static const Vocabulary v{"vocal effort",
                              {{"soft", Tarvik::Soft},
                               {"average", Tarvik::Conversation},
                               {"raised", Tarvik::Raised},
                               {"own-voice", Tarvik::Own_Voice},
                               {"loud", Tarvik::Loud},
                               {"shout", Tarvik::Shout}}};
    return v;
}

// An Input_Signal can keep a type other than these three; word_of gives "" for such a value.
const Vocabulary& signal_types() {
    static const Vocabulary v{"signal type",
                              {{"speech", Tarvik::SPEECH},
                               {"pure-tone", Tarvik::PURETONE},
                               {"composite", Tarvik::COMPOSITE}}};
    return v;
}

}  // namespace kelvra_client
