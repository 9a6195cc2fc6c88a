// Blowfish block cipher (64-bit block, 18-entry P-array, four 256-entry
// S-boxes from the hexadecimal digits of pi, standard key schedule).
#ifndef KELVRA_STORE_BLOWFISH_H
#define KELVRA_STORE_BLOWFISH_H

#include <cstddef>
#include <cstdint>

#include "store/blowfish_tables.h"

namespace kelvra {

struct Blowfish_Context {
    std::uint32_t p[18];
    std::uint32_t s[4][256];
};

namespace blowfish_detail {

constexpr std::uint32_t feistel(const Blowfish_Context& c, std::uint32_t x) {
    return ((c.s[0][x >> 24] + c.s[1][(x >> 16) & 0xFF]) ^ c.s[2][(x >> 8) & 0xFF]) +
           c.s[3][x & 0xFF];
}

constexpr void encipher(const Blowfish_Context& c, std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= c.p[i];
        r ^= feistel(c, l);
        const std::uint32_t t = l;
        l = r;
        r = t;
    }
    // Undo the last swap, then whiten with the final two entries.
    left = r ^ c.p[17];
    right = l ^ c.p[16];
}

}  // namespace blowfish_detail

// The key schedule as a value, so that a fixed key's context can be made at
// compile time. Key lengths of 1 to 56 bytes are meaningful; longer keys are
// used cyclically like any other. A key of length 0 leaves the pi tables
// unkeyed before they are re-enciphered.
template <class Byte>
constexpr Blowfish_Context blowfish_schedule(const Byte* key, std::size_t key_length) {
    Blowfish_Context c{};
    for (int i = 0; i < 18; ++i) c.p[i] = BLOWFISH_PI_P[i];
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 256; ++i) c.s[b][i] = BLOWFISH_PI_S[b][i];
    }
    if (key != nullptr && key_length > 0) {
        std::size_t k = 0;
        for (int i = 0; i < 18; ++i) {
            std::uint32_t word = 0;
            for (int j = 0; j < 4; ++j) {
                word = word << 8 | static_cast<std::uint8_t>(key[k]);
                k = (k + 1) % key_length;
            }
            c.p[i] ^= word;
        }
    }
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (int i = 0; i < 18; i += 2) {
        blowfish_detail::encipher(c, left, right);
        c.p[i] = left;
        c.p[i + 1] = right;
    }
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 256; i += 2) {
            blowfish_detail::encipher(c, left, right);
            c.s[b][i] = left;
            c.s[b][i + 1] = right;
        }
    }
    return c;
}

void blowfish_init(Blowfish_Context* ctx, const std::uint8_t* key, std::size_t key_length);
void blowfish_encipher(const Blowfish_Context* ctx, std::uint32_t* left, std::uint32_t* right);
void blowfish_decipher(const Blowfish_Context* ctx, std::uint32_t* left, std::uint32_t* right);

// Enciphers / deciphers `size` bytes in place, ECB, 8-byte blocks whose two
// halves are read and written little-endian (the data file's convention).
// `size` must be a multiple of 8.
void blowfish_encipher_le(const Blowfish_Context* ctx, std::uint8_t* bytes, std::size_t size);
void blowfish_decipher_le(const Blowfish_Context* ctx, std::uint8_t* bytes, std::size_t size);
// Deciphers `size` bytes (a multiple of 8) of `in` into `out`; the two may be
// the same buffer.
void blowfish_decipher_le_to(const Blowfish_Context* ctx, const std::uint8_t* in, std::uint8_t* out,
                             std::size_t size);

}  // namespace kelvra

#endif
