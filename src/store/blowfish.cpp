/*
 * Runs the cipher on half-block pairs and on byte buffers. The key schedule and enciphering use
 * the header's constexpr code, while deciphering has its own rounds here, once for a single pair
 * and once for several blocks side by side. The context must be initialised first; after that it
 * is only read. Blocks do not depend on each other, so they can be processed in groups of any
 * width.
 */
#include "store/blowfish.h"

#include <cstring>

namespace kelvra {
namespace {

inline std::uint32_t load_le(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline void store_le(std::uint8_t* b, std::uint32_t v) {
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
    b[2] = static_cast<std::uint8_t>(v >> 16);
    b[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint32_t feistel(const std::uint32_t (*s)[256], std::uint32_t x) {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

// Deciphers W independent blocks side by side: a round of one block waits on
// its table reads, so interleaving several keeps the processor busy.
template <int W>
inline void decipher_blocks(const std::uint32_t* p, const std::uint32_t (*s)[256],
                            const std::uint8_t* in, std::uint8_t* out) {
    // All W blocks are loaded before any is stored, which is what lets in and out be the same
    // buffer.
    std::uint32_t l[W];
    std::uint32_t r[W];
    for (int k = 0; k < W; ++k) {
        l[k] = load_le(in + 8 * k);
        r[k] = load_le(in + 8 * k + 4);
    }
    // Each pass does two rounds with the roles of l and r exchanged, which saves the swap. i runs
    // 17, 15, ... 3, so eight passes make the 16 rounds and use p[17] down to p[2]; p[1] and p[0]
    // remain for the output.
    for (int i = 17; i > 1; i -= 2) {
        for (int k = 0; k < W; ++k) {
            l[k] ^= p[i];
            r[k] ^= feistel(s, l[k]);
        }
        for (int k = 0; k < W; ++k) {
            r[k] ^= p[i - 1];
            l[k] ^= feistel(s, r[k]);
        }
    }
    for (int k = 0; k < W; ++k) {
        // The halves leave crossed, r first, because enciphering undoes its last swap.
        store_le(out + 8 * k, r[k] ^ p[0]);
        store_le(out + 8 * k + 4, l[k] ^ p[1]);
    }
}

}  // namespace

void blowfish_init(Blowfish_Context* ctx, const std::uint8_t* key, std::size_t key_length) {
    *ctx = blowfish_schedule(key, key_length);
}

void blowfish_encipher(const Blowfish_Context* ctx, std::uint32_t* left, std::uint32_t* right) {
    blowfish_detail::encipher(*ctx, *left, *right);
}

void blowfish_decipher(const Blowfish_Context* ctx, std::uint32_t* left, std::uint32_t* right) {
    std::uint32_t l = *left;
    std::uint32_t r = *right;
    // The same round as in enciphering with the P entries taken backwards; feistel itself needs no
    // inverse.
    for (int i = 17; i > 1; --i) {
        l ^= ctx->p[i];
        r ^= feistel(ctx->s, l);
        const std::uint32_t t = l;
        l = r;
        r = t;
    }
    *left = r ^ ctx->p[0];
    *right = l ^ ctx->p[1];
}

void blowfish_encipher_le(const Blowfish_Context* ctx, std::uint8_t* bytes, std::size_t size) {
    // A tail shorter than 8 bytes is left as it was: of 20 bytes, 16 are enciphered.
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint32_t l = load_le(bytes + at);
        std::uint32_t r = load_le(bytes + at + 4);
        blowfish_encipher(ctx, &l, &r);
        store_le(bytes + at, l);
        store_le(bytes + at + 4, r);
    }
}

void blowfish_decipher_le(const Blowfish_Context* ctx, std::uint8_t* bytes, std::size_t size) {
    blowfish_decipher_le_to(ctx, bytes, bytes, size);
}

void blowfish_decipher_le_to(const Blowfish_Context* ctx, const std::uint8_t* in, std::uint8_t* out,
                             std::size_t size) {
    // Byte writes to out could alias ctx->p as far as the language goes; a local copy need not be
    // reread after each store.
    std::uint32_t p[18];
    std::memcpy(p, ctx->p, sizeof p);
    std::size_t at = 0;
    // The widest group goes first and the rest falls through: 104 bytes are taken as 64, 32 and 8.
    for (; at + 64 <= size; at += 64) decipher_blocks<8>(p, ctx->s, in + at, out + at);
    for (; at + 32 <= size; at += 32) decipher_blocks<4>(p, ctx->s, in + at, out + at);
    for (; at + 8 <= size; at += 8) decipher_blocks<1>(p, ctx->s, in + at, out + at);
}

}  // namespace kelvra
