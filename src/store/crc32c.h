// CRC-32C (Castagnoli): the reflected polynomial 0x82F63B78, initial value
// and final XOR all ones; the check value of "123456789" is 0xE3069283.
#ifndef KELVRA_STORE_CRC32C_H
#define KELVRA_STORE_CRC32C_H

#include <cstddef>
#include <cstdint>

namespace kelvra {

// The CRC-32C of `size` bytes. Passing the CRC of earlier bytes as `crc`
// continues it: crc32c(b, nb, crc32c(a, na)) is the CRC of a followed by b.
std::uint32_t crc32c(const void* bytes, std::size_t size, std::uint32_t crc = 0);

}  // namespace kelvra

#endif
