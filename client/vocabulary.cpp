/*
 * Translates between the words of the input and the integer values behind them. Each list is one
 * Vocabulary, with a name for messages and its word and value pairs: value_of goes from word to
 * value and throws with the choices spelled out, find does the same without throwing, and word_of
 * goes back. The lists are function-local statics, built on first use and then shared by
 * reference.
 */
#include "vocabulary.h"

#include "input_error.h"

namespace kelvra_client {

// Compares exactly, case included, so HL is found in units() but hl is not. The optional keeps a
// missing word apart from 0, which is a real value in lists such as units().
std::optional<int> Vocabulary::find(const std::string& word) const {
    for (const Word& w : words) {
        if (word == w.word) return w.value;
    }
    return std::nullopt;
}

int Vocabulary::value_of(const std::string& word, const std::string& where) const {
    const auto value = find(word);
    if (!value)
        throw InputError(where, "unknown " + std::string(what) + " \"" + word + "\" (expected " +
                                    choices() + ")");
    return *value;
}

// Takes the first word with that value, so if two words shared one, the earlier would come back.
// Unlike an unknown word in value_of, an unknown value does not throw.
const char* Vocabulary::word_of(int value) const {
    for (const Word& w : words) {
        if (w.value == value) return w.word;
    }
    return "";
}

std::string Vocabulary::choices() const {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The last separator is the word or, the earlier ones are commas: circuits() reads
        // "linear" or "compression", and client_types() reads "child" or "adult". A list of one
        // word gets no separator.
        if (i > 0) out += (i + 1 == words.size()) ? " or " : ", ";
        out += '"';
        out += words[i].word;
        out += '"';
    }
    return out;
}

// Values are written out instead of taken from the position, so moving a word does not change its
// value, only its place in the text of choices().
const Vocabulary& transducers() {
    static const Vocabulary v{"transducer",
                              {{"insert-foamtip", 0},
                               {"insert-earmold", 1},
                               {"abr-foamtip", 2},
                               {"abr-earmold", 3},
                               {"headphone", 4},
                               {"soundfield-0", 5},
                               {"soundfield-45", 6},
                               {"soundfield-90", 7},
                               {"ear-canal-spl", 8}}};
    return v;
}

// The word none is 0 here and in vents() too, so a value means something only together with its
// own list.
const Vocabulary& units() {
    static const Vocabulary v{
        "unit", {{"none", 0}, {"HL", 1}, {"SPL", 2}, {"SF", 3}, {"nHL", 4}, {"eHL", 5}}};
    return v;
}

const Vocabulary& transform_types() {
    static const Vocabulary v{"transform type",
                              {{"recd", 0}, {"redd", 1}, {"reug", 2}, {"aid-recd", 3}}};
    return v;
}

const Vocabulary& procedures() {
    static const Vocabulary v{"procedure",
                              {{"default", 0},
                               {"ha1-foamtip", 1},
                               {"ha2-foamtip", 2},
                               {"ha1-earmold", 3},
                               {"ha2-earmold", 4},
                               {"azimuth-0", 5},
                               {"azimuth-45", 6},
                               {"azimuth-90", 7}}};
    return v;
}

const Vocabulary& styles() {
    static const Vocabulary v{"style",
                              {{"bte", 0},
                               {"itc", 1},
                               {"ite", 2},
                               {"body", 3},
                               {"cic-deep", 4},
                               {"cic-shallow", 5},
                               {"bte-foamtip-deep", 6},
                               {"bte-foamtip", 7}}};
    return v;
}

const Vocabulary& circuits() {
    static const Vocabulary v{"circuit", {{"linear", 0}, {"compression", 1}}};
    return v;
}

const Vocabulary& vents() {
    static const Vocabulary v{
        "vent", {{"none", 0}, {"1mm", 1}, {"2mm", 2}, {"3.5mm", 3}, {"custom", 4}, {"open", 5}}};
    return v;
}

const Vocabulary& programs() {
    static const Vocabulary v{"program", {{"standard", 0}, {"speech-weighted", 1}}};
    return v;
}

const Vocabulary& client_types() {
    static const Vocabulary v{"client type", {{"child", 0}, {"adult", 1}}};
    return v;
}

const Vocabulary& formats() {
    static const Vocabulary v{"format",
                              {{"real-ear-spl", 0},
                               {"real-ear-aided-gain", 1},
                               {"real-ear-insertion-gain", 2},
                               {"coupler-gain", 3},
                               {"coupler-spl", 4}}};
    return v;
}

// The other lists here number their words from 0 without gaps; these values do not, so they cannot
// serve as positions or be reached by counting up from 0.
const Vocabulary& efforts() {
    static const Vocabulary v{"vocal effort",
                              {{"soft", 52},
                               {"average", 60},
                               {"raised", 65},
                               {"own-voice", 72},
                               {"loud", 74},
                               {"shout", 83}}};
    return v;
}

const Vocabulary& signal_types() {
    static const Vocabulary v{"signal type", {{"speech", 0}, {"pure-tone", 1}, {"composite", 2}}};
    return v;
}

}  // namespace kelvra_client
