// The data-file cipher key, fixed at build time (the KELVRA_DATA_KEY setting,
// which reaches the code as a generated header in the build tree).
#ifndef KELVRA_STORE_DATA_KEY_H
#define KELVRA_STORE_DATA_KEY_H

#include <cstddef>

#include "store/data_key_literal.h"

namespace kelvra {

constexpr std::size_t DATA_KEY_LENGTH = 10;
constexpr char DATA_KEY[] = KELVRA_DATA_KEY_LITERAL;
static_assert(sizeof(DATA_KEY) == DATA_KEY_LENGTH + 1, "the data key is 10 characters");

}  // namespace kelvra

#endif
