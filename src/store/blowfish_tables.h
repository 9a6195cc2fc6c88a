// Blowfish's initial P-array and S-boxes (the fractional hex digits of pi).
#ifndef KELVRA_STORE_BLOWFISH_TABLES_H
#define KELVRA_STORE_BLOWFISH_TABLES_H

#include <cstdint>

namespace kelvra {

extern const std::uint32_t BLOWFISH_PI_P[18];
extern const std::uint32_t BLOWFISH_PI_S[4][256];

}  // namespace kelvra

#endif
