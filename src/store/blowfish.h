// Blowfish block cipher (64-bit block, 18-entry P-array, four 256-entry
// S-boxes from the hexadecimal digits of pi, standard key schedule).
#ifndef KELVRA_STORE_BLOWFISH_H
#define KELVRA_STORE_BLOWFISH_H

#include <cstddef>
#include <cstdint>

namespace kelvra {

struct Blowfish_Context {
    std::uint32_t p[18];
    std::uint32_t s[4][256];
};

// Key lengths of 1 to 56 bytes are meaningful; longer keys are used cyclically
// like any other. A key of length 0 leaves the pi tables unkeyed.
void blowfish_init(Blowfish_Context* ctx, const std::uint8_t* key, std::size_t key_length);
void blowfish_encipher(const Blowfish_Context* ctx, std::uint32_t* left, std::uint32_t* right);
void blowfish_decipher(const Blowfish_Context* ctx, std::uint32_t* left, std::uint32_t* right);

// Enciphers / deciphers `size` bytes in place, ECB, 8-byte blocks whose two
// halves are read and written little-endian (the data file's convention).
// `size` must be a multiple of 8.
void blowfish_encipher_le(const Blowfish_Context* ctx, std::uint8_t* bytes, std::size_t size);
void blowfish_decipher_le(const Blowfish_Context* ctx, std::uint8_t* bytes, std::size_t size);

}  // namespace kelvra

#endif
