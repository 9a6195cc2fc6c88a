/*
 * Builds an enciphered data file in steps, each taking the result of the one before: level tables
 * become record values, records get a digest in front, everything is laid out as one plaintext,
 * and that is padded and enciphered. Adding the digest is a separate step the caller must take
 * before build_data_file. Numbers are written byte by byte, low byte first, so the plaintext is
 * the same on every machine. Saving goes through a temporary file.
 */
#include "data_file_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "store/blowfish.h"
#include "store/data_digest.h"
#include "store/data_key.h"

namespace kelvra_pack {
namespace {

void put_u32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Lengths take four bytes in the file; a larger one would be cut silently by the cast, so it
// throws instead.
std::uint32_t checked_length(std::size_t n) {
    if (n > UINT32_MAX) throw std::length_error("record field longer than 4 GiB");
    return static_cast<std::uint32_t>(n);
}

}  // namespace

// Built with an explicit length, so a zero byte in the key would not end it early.
std::string build_key() { return std::string(kelvra::DATA_KEY, kelvra::DATA_KEY_LENGTH); }

std::vector<std::uint8_t> level_table_value(
    const std::vector<std::pair<std::uint16_t, double>>& elements) {
    // Zero-filled from the start, which supplies bytes 2 to 7 of each element; the loop sets just
    // the frequency and the level.
    std::vector<std::uint8_t> value(elements.size() * 16, 0);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        std::uint8_t* e = value.data() + i * 16;
        e[0] = static_cast<std::uint8_t>(elements[i].first);
        e[1] = static_cast<std::uint8_t>(elements[i].first >> 8);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &elements[i].second, sizeof bits);
        for (int b = 0; b < 8; ++b) e[8 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    return value;
}

std::vector<Record> with_digest(const std::vector<Record>& records) {
    std::uint32_t digest = 0;
    for (const Record& r : records) {
        // The digest is carried from record to record, so it depends on their order as well as
        // their content. The digest record itself is not included.
        digest = kelvra::record_digest_add(
            digest, reinterpret_cast<const std::uint8_t*>(r.name.data()),
            checked_length(r.name.size()), r.value.data(), checked_length(r.value.size()));
    }
    std::vector<Record> out;
    out.reserve(records.size() + 1);
    out.push_back({kelvra::DIGEST_RECORD_NAME, {}});
    put_u32(&out.back().value, digest);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

std::vector<std::uint8_t> records_plaintext(const std::vector<Record>& records) {
    // 4 bytes for the total itself, then 8 per record for its two lengths. One record with a
    // 2-byte name and a 16-byte value gives 4 + 8 + 2 + 16 = 30.
    std::size_t total = 4;
    for (const Record& r : records) total += 8 + r.name.size() + r.value.size();
    std::vector<std::uint8_t> out;
    out.reserve(total);
    put_u32(&out, checked_length(total));
    for (const Record& r : records) {
        put_u32(&out, checked_length(r.name.size()));
        out.insert(out.end(), r.name.begin(), r.name.end());
        put_u32(&out, checked_length(r.value.size()));
        out.insert(out.end(), r.value.begin(), r.value.end());
    }
    return out;
}

std::vector<std::uint8_t> encipher_data(std::vector<std::uint8_t> plaintext,
                                        const std::string& key) {
    if (key.empty()) throw std::invalid_argument("empty cipher key");
    // Blowfish works on 8-byte blocks: 30 bytes grow to 32, and 32 stay 32. The total at the front
    // was written earlier and does not count this padding.
    plaintext.resize((plaintext.size() + 7) / 8 * 8, 0);
    auto ctx = std::make_unique<kelvra::Blowfish_Context>();
    kelvra::blowfish_init(ctx.get(), reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    kelvra::blowfish_encipher_le(ctx.get(), plaintext.data(), plaintext.size());
    return plaintext;
}

std::vector<std::uint8_t> build_data_file(const std::vector<Record>& records,
                                          const std::string& key) {
    return encipher_data(records_plaintext(records), key);
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                std::string* error) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            *error = path + ": cannot create the file";
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because buffered bytes may not reach the disk until then, and a
        // full disk would show only here. The file must also be closed before Windows will rename
        // it.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            *error = path + ": cannot write the file";
            return false;
        }
    }
    std::remove(path.c_str());  // rename does not replace an existing file everywhere
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = path + ": cannot move the written file into place";
        return false;
    }
    return true;
}

}  // namespace kelvra_pack
