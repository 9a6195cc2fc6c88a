/*
 * Turns the bytes of an enciphered data file back into records and prints them. The library's
 * record table does the deciphering and parsing, and the results are copied out so that they
 * outlive it. There are two levels of strictness: inspection hands over the records together with
 * the digest's state, while decoding is built on it and refuses a broken digest. Reading by path
 * adds the file access and puts the path before each message. Level tables are unpacked
 * separately, from a record's raw value, when they are listed.
 */
#include "data_file_reader.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

#include "store/record_table.h"

namespace kelvra_pack {
namespace {

// Names are ASCII; anything else is shown escaped.
std::string printable(const std::string& name) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name) {
        // The backslash is escaped too, so that a literal "\x41" in a name cannot be confused with
        // an escaped byte. `c` is unsigned, which keeps the digit index within 0 to 15: byte 0xE9
        // becomes "\xe9".
        if (c >= ' ' && c <= '~' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// 0x and eight lower-case hexadecimal digits.
std::string hex(std::uint32_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "0x";
    // Goes from the top four bits down and keeps leading zeros: 0x1A2B gives "0x00001a2b".
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(digits[(v >> shift) & 15]);
    return out;
}

// Shortest text that reads back as exactly this double.
std::string format_level(double level) {
    char buffer[64];
    // The shortest form of a double takes far fewer than 64 characters, so the result needs no
    // error check. to_chars adds no terminating zero; result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, level);
    return std::string(buffer, result.ptr);
}

}  // namespace

bool inspect_data_file(const std::vector<std::uint8_t>& bytes, const std::string& key,
                       Data_File* file, std::string* error) {
    const std::string no_memory = "out of memory while deciphering";
    kelvra::Record_Table_Ptr table(
        kelvra::record_table_create(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    // Either failure is reported as lack of memory. A wrong key is not noticed here but by the
    // empty table below.
    if (!table ||
        kelvra::record_table_parse(table.get(), bytes.data(), bytes.size()) != kelvra::STATUS_OK) {
        *error = no_memory;
        return false;
    }
    if (table->count == 0) {
        *error = "no record found (empty, damaged, or enciphered with another key)";
        return false;
    }
    // Has to come before the loop, which needs the digest record's number to leave it out.
    if (kelvra::record_table_check_digest(table.get(), &file->digest) != kelvra::STATUS_OK) {
        *error = no_memory;
        return false;
    }
    const bool has_digest = file->digest.state != kelvra::Digest_State::NONE;
    for (std::uint32_t i = 0; i < table->count; ++i) {
        // The number is looked at only when a digest record was found; without one, every entry is
        // a data record.
        if (has_digest && i == file->digest.number) continue;
        const kelvra::Record_Entry& e = table->entries[i];
        kelvra::Byte_Blob_Ptr value(kelvra::record_table_value(table.get(), i));
        if (!value) {
            *error = no_memory;
            return false;
        }
        Record r;
        // Name and value are copied by their lengths, so zero bytes inside them survive. The blob
        // and the table free themselves afterwards.
        r.name.assign(reinterpret_cast<const char*>(e.name.bytes), e.name.length);
        r.value.assign(value->bytes, value->bytes + value->length);
        file->records.push_back(std::move(r));
    }
    return true;
}

std::string digest_report(const kelvra::Digest_Check& digest) {
    switch (digest.state) {
        case kelvra::Digest_State::NONE:
            return "no digest record: the file cannot be checked";
        case kelvra::Digest_State::HOLDS:
            return std::string("digest ") + kelvra::DIGEST_RECORD_NAME + " " + hex(digest.stored) +
                   " holds";
        case kelvra::Digest_State::BROKEN:
            break;
    }
    // Reached for BROKEN, which leaves the switch by `break`. Both values are shown, so the stored
    // and the computed digest can be compared.
    return std::string("digest ") + kelvra::DIGEST_RECORD_NAME + " does not match the records (" +
           "it holds " + hex(digest.stored) + ", they give " + hex(digest.computed) +
           "): the file is damaged";
}

bool decode_data_file(const std::vector<std::uint8_t>& bytes, const std::string& key,
                      std::vector<Record>* records, std::string* error) {
    // Works on a local Data_File, so `records` stays untouched on failure; on success the new
    // records are appended to whatever it held.
    Data_File file;
    if (!inspect_data_file(bytes, key, &file, error)) return false;
    if (file.digest.state == kelvra::Digest_State::BROKEN) {
        *error = digest_report(file.digest);
        return false;
    }
    for (Record& r : file.records) records->push_back(std::move(r));
    return true;
}

bool read_file_bytes(const std::string& path, std::vector<std::uint8_t>* bytes,
                     std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open the file";
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal and does not set bad(); a real read error does.
    if (in.bad()) {
        *error = path + ": cannot read the file";
        return false;
    }
    return true;
}

bool read_data_file(const std::string& path, const std::string& key, std::vector<Record>* records,
                    std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_file_bytes(path, &bytes, error)) return false;
    if (!decode_data_file(bytes, key, records, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

std::vector<std::pair<std::uint16_t, double>> level_table_rows(
    const std::vector<std::uint8_t>& value) {
    std::vector<std::pair<std::uint16_t, double>> rows;
    // Testing the whole element before reading it keeps the loop inside the value: 40 bytes give
    // two elements, and the last 8 are left alone.
    for (std::size_t at = 0; at + 16 <= value.size(); at += 16) {
        const std::uint8_t* e = value.data() + at;
        // Low byte first: E8 03 gives 1000.
        const auto frequency = static_cast<std::uint16_t>(e[0] | e[1] << 8);
        std::uint64_t bits = 0;
        // Builds the number from its highest byte, e[15], down to e[8], so the result does not
        // depend on the machine's byte order. Level 1.0 is stored as six zero bytes, then F0 3F.
        for (int b = 7; b >= 0; --b) bits = bits << 8 | e[8 + b];
        double level = 0;
        std::memcpy(&level, &bits, sizeof level);
        rows.emplace_back(frequency, level);
    }
    return rows;
}

void print_records(std::ostream& out, const std::vector<Record>& records) {
    for (const Record& r : records) {
        // The same division as in level_table_rows, so the count matches the lines printed below
        // it.
        const std::size_t count = r.value.size() / 16;
        out << printable(r.name) << ": " << count << (count == 1 ? " element" : " elements");
        if (r.value.size() % 16 != 0) {
            out << " (" << r.value.size() % 16 << " trailing bytes ignored)";
        }
        out << '\n';
        for (const auto& row : level_table_rows(r.value)) {
            out << "  " << row.first << ' ' << format_level(row.second) << '\n';
        }
    }
    out << records.size() << (records.size() == 1 ? " record" : " records") << '\n';
}

}  // namespace kelvra_pack
