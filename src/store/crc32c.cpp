/*
 * Computes the CRC with tables built at compile time, eight bytes per step and then byte by byte
 * for the last seven or fewer.
 */
#include "store/crc32c.h"

namespace kelvra {
namespace {

constexpr std::uint32_t POLYNOMIAL = 0x82F63B78u;

// Eight tables for eight bytes per step ("slicing by 8"): t[0] is the CRC of
// one byte, t[k] that byte followed by k zero bytes.
struct Crc_Tables {
    std::uint32_t t[8][256];
};

constexpr Crc_Tables make_tables() {
    Crc_Tables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? (c >> 1) ^ POLYNOMIAL : c >> 1;
        tables.t[0][n] = c;
    }
    // Appends one more zero byte to the previous table's CRC by a single bytewise step, so t[k -
    // 1] must be complete first.
    for (int k = 1; k < 8; ++k) {
        for (int n = 0; n < 256; ++n) {
            const std::uint32_t before = tables.t[k - 1][n];
            tables.t[k][n] = (before >> 8) ^ tables.t[0][before & 0xFF];
        }
    }
    return tables;
}

constexpr Crc_Tables TABLES = make_tables();

}  // namespace

std::uint32_t crc32c(const void* bytes, std::size_t size, std::uint32_t crc) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    const auto& t = TABLES.t;
    // Undoes the final inversion of an earlier call, so a CRC can be continued; with size 0 the
    // given crc comes back unchanged.
    std::uint32_t c = ~crc;
    for (; size >= 8; size -= 8, p += 8) {
        c ^= static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
             static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        // The first byte has seven more after it in the step, hence t[7]; the last has none, hence
        // t[0].
        c = t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; size > 0; --size, ++p) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace kelvra
