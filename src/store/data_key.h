// The data-file cipher key, fixed at build time (KELVRA_DATA_KEY).
#ifndef KELVRA_STORE_DATA_KEY_H
#define KELVRA_STORE_DATA_KEY_H

#include <cstddef>

#ifndef KELVRA_DATA_KEY
#error "KELVRA_DATA_KEY must be defined by the build"
#endif

namespace kelvra {

constexpr std::size_t DATA_KEY_LENGTH = 10;
constexpr char DATA_KEY[] = KELVRA_DATA_KEY;
static_assert(sizeof(DATA_KEY) == DATA_KEY_LENGTH + 1, "the data key is 10 characters");

}  // namespace kelvra

#endif
