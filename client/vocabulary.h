// The words kelvra-fit's client files use for the library's enumerations.
#ifndef KELVRA_CLIENT_VOCABULARY_H
#define KELVRA_CLIENT_VOCABULARY_H

#include <optional>
#include <string>
#include <vector>

namespace kelvra_client {

struct Word {
    const char* word;
    int value;
};

struct Vocabulary {
    const char* what;  // e.g. "transducer"
    std::vector<Word> words;

    std::optional<int> find(const std::string& word) const;
    // The value of `word`; throws InputError(where, ...) listing the choices
    // when the word is none of them.
    int value_of(const std::string& word, const std::string& where) const;
    const char* word_of(int value) const;  // "" when none
    std::string choices() const;           // "a, b or c"
};

const Vocabulary& transducers();
const Vocabulary& units();
const Vocabulary& transform_types();
const Vocabulary& procedures();
const Vocabulary& styles();
const Vocabulary& circuits();
const Vocabulary& vents();
const Vocabulary& programs();
const Vocabulary& client_types();
const Vocabulary& formats();
const Vocabulary& efforts();
const Vocabulary& signal_types();

}  // namespace kelvra_client

#endif
