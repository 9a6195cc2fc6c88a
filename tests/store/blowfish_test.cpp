/*
 * Checks the Blowfish cipher against known answers and pins down the byte order of its buffer
 * functions. The vector tests pass hex strings to expect_vector, which builds a keyed context,
 * enciphers one block in place and deciphers it again. The last test calls the little-endian
 * buffer functions and compares them with the word-level ones. Each vector and each test keys its
 * own context, so no state passes between them.
 */
#include "store/blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using kelvra::Blowfish_Context;

// Reads two digits per byte and drops an odd last digit, so "ABC" gives just 0xAB. Testing i + 1
// against the size, rather than i against size - 1, keeps an empty string from wrapping the
// unsigned size.
std::vector<std::uint8_t> hex_bytes(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Needs four readable bytes at b. Each byte is widened to 32 unsigned bits before a shift, because
// a plain uint8_t promotes to int and 0xF0 << 24 would not fit in it. The bytes 4E F9 97 45 give
// 0x4EF99745.
std::uint32_t be_word(const std::uint8_t* b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// The schedule is set up here once, and the caller owns the context; encipher and decipher need it
// in this state.
std::unique_ptr<Blowfish_Context> keyed(const std::vector<std::uint8_t>& key) {
    auto ctx = std::make_unique<Blowfish_Context>();
    kelvra::blowfish_init(ctx.get(), key.data(), key.size());
    return ctx;
}

// Checks one published (key, clear, cipher) triple in the usual big-endian
// reading of the block halves, both ways.
void expect_vector(const std::string& key_hex, const std::string& clear_hex,
                   const std::string& cipher_hex) {
    // All vectors share the checks below, so the trace is what tells which one failed.
    SCOPED_TRACE("key " + key_hex + " clear " + clear_hex);
    auto ctx = keyed(hex_bytes(key_hex));
    const auto clear = hex_bytes(clear_hex);
    const auto cipher = hex_bytes(cipher_hex);
    std::uint32_t l = be_word(clear.data());
    std::uint32_t r = be_word(clear.data() + 4);
    // l and r are overwritten, so the decipher call below starts from the computed cipher halves,
    // not from the expected ones.
    kelvra::blowfish_encipher(ctx.get(), &l, &r);
    EXPECT_EQ(l, be_word(cipher.data()));
    EXPECT_EQ(r, be_word(cipher.data() + 4));
    kelvra::blowfish_decipher(ctx.get(), &l, &r);
    EXPECT_EQ(l, be_word(clear.data()));
    EXPECT_EQ(r, be_word(clear.data() + 4));
}

TEST(Blowfish, PublishedEcbVectors) {
    struct Case {
        const char* key;
        const char* clear;
        const char* cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
        {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
        {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
        {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
        {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
        {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    for (const Case& c : cases) expect_vector(c.key, c.clear, c.cipher);
}

// Keys of 1 to 24 bytes (prefixes of one key) exercise the cyclic key use of
// the schedule, including the 10-byte length of the data key.
TEST(Blowfish, PublishedVariableKeyLengthVectors) {
    // 48 hex digits, hence 24 key bytes, which is the upper bound of the loop below.
    const std::string key = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
    // Entry n - 1 belongs to the key of n bytes, so the order matters and there must be one entry
    // per length.
    const char* ciphers[] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
        "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
        "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
        "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
        "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    for (std::size_t n = 1; n <= 24; ++n) {
        // Two digits make a byte: n = 1 takes "F0" and n = 10 takes "F0E1D2C3B4A596877869".
        expect_vector(key.substr(0, 2 * n), "FEDCBA9876543210", ciphers[n - 1]);
    }
}

// The data file reads each half little-endian: a block deciphers to the
// Blowfish decipherment of its two little-endian words, which differs from
// the big-endian reading.
TEST(Blowfish, BlockHalvesAreLittleEndian) {
    const std::string key = "Kv7-Tables";
    auto ctx = keyed(std::vector<std::uint8_t>(key.begin(), key.end()));
    // Two blocks, each checked on its own below, so any chaining from the first into the second
    // would show.
    std::uint8_t block[16] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                              0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};
    std::uint8_t original[16];
    // The buffer is deciphered in place, so the input has to be kept for the expected values and
    // for the round trip at the end.
    std::memcpy(original, block, sizeof block);

    kelvra::blowfish_decipher_le(ctx.get(), block, sizeof block);
    for (int b = 0; b < 2; ++b) {
        const std::uint8_t* in = original + 8 * b;
        const std::uint8_t* out = block + 8 * b;
        // For the first block this gives l = 0x04030201, and r becomes 0x08070605.
        std::uint32_t l = in[0] | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
                          std::uint32_t{in[3]} << 24;
        std::uint32_t r = in[4] | std::uint32_t{in[5]} << 8 | std::uint32_t{in[6]} << 16 |
                          std::uint32_t{in[7]} << 24;
        kelvra::blowfish_decipher(ctx.get(), &l, &r);
        // The result is stored low byte first too: out[0] is bits 0 to 7 of the left half and
        // out[3] is bits 24 to 31.
        EXPECT_EQ(out[0], l & 0xFF);
        EXPECT_EQ(out[3], l >> 24);
        EXPECT_EQ(out[4], r & 0xFF);
        EXPECT_EQ(out[7], r >> 24);

        // The same input read the other way, 0x01020304 for the first block. If the buffer
        // function read its halves like this, the comparison below would find equal words.
        std::uint32_t bl = be_word(in);
        std::uint32_t br = be_word(in + 4);
        kelvra::blowfish_decipher(ctx.get(), &bl, &br);
        EXPECT_NE(be_word(out), bl);
    }

    // The block still holds the deciphered bytes, so enciphering it must restore all 16 original
    // bytes.
    kelvra::blowfish_encipher_le(ctx.get(), block, sizeof block);
    EXPECT_EQ(0, std::memcmp(block, original, sizeof block));
}

}  // namespace
