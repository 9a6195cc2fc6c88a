#include "store/blowfish.h"

#include <cstring>

#include "store/blowfish_tables.h"

namespace kelvra {
namespace {

constexpr int ROUNDS = 16;

inline std::uint32_t feistel(const Blowfish_Context* ctx, std::uint32_t x) {
    std::uint32_t h = ctx->s[0][x >> 24] + ctx->s[1][(x >> 16) & 0xFF];
    return (h ^ ctx->s[2][(x >> 8) & 0xFF]) + ctx->s[3][x & 0xFF];
}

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

}  // namespace

void blowfish_init(Blowfish_Context* ctx, const std::uint8_t* key, std::size_t key_length) {
    std::memcpy(ctx->p, BLOWFISH_PI_P, sizeof ctx->p);
    std::memcpy(ctx->s, BLOWFISH_PI_S, sizeof ctx->s);
    if (key != nullptr && key_length > 0) {
        std::size_t k = 0;
        for (std::uint32_t& entry : ctx->p) {
            std::uint32_t word = 0;
            for (int i = 0; i < 4; ++i) {
                word = word << 8 | key[k];
                k = (k + 1) % key_length;
            }
            entry ^= word;
        }
    }
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (int i = 0; i < ROUNDS + 2; i += 2) {
        blowfish_encipher(ctx, &left, &right);
        ctx->p[i] = left;
        ctx->p[i + 1] = right;
    }
    for (auto& box : ctx->s) {
        for (int i = 0; i < 256; i += 2) {
            blowfish_encipher(ctx, &left, &right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

void blowfish_encipher(const Blowfish_Context* ctx, std::uint32_t* left, std::uint32_t* right) {
    std::uint32_t l = *left;
    std::uint32_t r = *right;
    for (int i = 0; i < ROUNDS; ++i) {
        l ^= ctx->p[i];
        r ^= feistel(ctx, l);
        std::uint32_t t = l;
        l = r;
        r = t;
    }
    // Undo the last swap, then whiten with the final two entries.
    *left = r ^ ctx->p[ROUNDS + 1];
    *right = l ^ ctx->p[ROUNDS];
}

void blowfish_decipher(const Blowfish_Context* ctx, std::uint32_t* left, std::uint32_t* right) {
    std::uint32_t l = *left;
    std::uint32_t r = *right;
    for (int i = ROUNDS + 1; i > 1; --i) {
        l ^= ctx->p[i];
        r ^= feistel(ctx, l);
        std::uint32_t t = l;
        l = r;
        r = t;
    }
    *left = r ^ ctx->p[0];
    *right = l ^ ctx->p[1];
}

void blowfish_encipher_le(const Blowfish_Context* ctx, std::uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint32_t l = load_le(bytes + at);
        std::uint32_t r = load_le(bytes + at + 4);
        blowfish_encipher(ctx, &l, &r);
        store_le(bytes + at, l);
        store_le(bytes + at + 4, r);
    }
}

void blowfish_decipher_le(const Blowfish_Context* ctx, std::uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint32_t l = load_le(bytes + at);
        std::uint32_t r = load_le(bytes + at + 4);
        blowfish_decipher(ctx, &l, &r);
        store_le(bytes + at, l);
        store_le(bytes + at + 4, r);
    }
}

}  // namespace kelvra
