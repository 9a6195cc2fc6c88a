// Writing the data file: level tables to record values, records to the
// plaintext (total, then name/value records), plaintext to Blowfish ciphertext.
#ifndef KELVRA_PACK_DATA_FILE_WRITER_H
#define KELVRA_PACK_DATA_FILE_WRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvra_pack {

struct Record {
    std::string name;
    std::vector<std::uint8_t> value;
};

// The key this build's library deciphers with.
std::string build_key();

// 16 bytes per element: frequency (u16 LE), six zero bytes, level (double LE).
std::vector<std::uint8_t> level_table_value(
    const std::vector<std::pair<std::uint16_t, double>>& elements);

// The records with the digest record first: "#crc" holding the CRC-32C of
// all of them (store/data_digest.h says what it covers and why it comes first).
std::vector<Record> with_digest(const std::vector<Record>& records);

// Total (u32 LE, counting itself) followed by every record as name length,
// name, value length, value. Throws std::length_error past 4 GiB.
std::vector<std::uint8_t> records_plaintext(const std::vector<Record>& records);

// Zero-pads to a multiple of 8 and enciphers in ECB mode with little-endian
// block halves. Throws std::invalid_argument for an empty key.
std::vector<std::uint8_t> encipher_data(std::vector<std::uint8_t> plaintext,
                                        const std::string& key);

// records_plaintext + encipher_data (the records as given: no digest is added).
std::vector<std::uint8_t> build_data_file(const std::vector<Record>& records,
                                          const std::string& key);

// Writes the bytes through a temporary file renamed into place, so a failed
// write leaves no partial file. False with a message on failure.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                std::string* error);

}  // namespace kelvra_pack

#endif
