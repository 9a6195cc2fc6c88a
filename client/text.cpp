/*
 * Decodes UTF-8 one sequence at a time and rewrites what a reader or writer could not handle.
 * sequence_at does the decoding for both users: valid_utf8 replaces bad bytes and leaves the rest,
 * while visible_text, behind visible and visible_path, spells out bad bytes and invisible
 * characters as escapes. Both step over a whole sequence when it is valid and over a single byte
 * when it is not.
 */
#include "text.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kelvra_client {
namespace {

// Length of the well-formed UTF-8 sequence at text[i] and its code point, or
// 0 when the bytes there are not one.
std::size_t sequence_at(const std::string& text, std::size_t i, std::uint32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) {
        code = b;
        return 1;
    }
    std::size_t length;
    std::uint32_t lowest;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, code = b & 0x1F, lowest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, code = b & 0x0F, lowest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, code = b & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses a code point written in more bytes than it needs (E0 80 AF decodes to 0x2F, below
    // 0x800), the surrogates, and values past the end of Unicode.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool invisible(std::uint32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0xA0) || code == 0xAD ||
           code == 0x034F || code == 0x061C || code == 0x115F || code == 0x1160 || code == 0x1680 ||
           code == 0x180E || (code >= 0x2000 && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202F) || (code >= 0x205F && code <= 0x206F) ||
           code == 0x3000 || code == 0x3164 || (code >= 0xFE00 && code <= 0xFE0F) ||
           code == 0xFEFF || code == 0xFFA0 || (code >= 0xFFF0 && code <= 0xFFFB) ||
           (code >= 0xE0000 && code <= 0xE0FFF);
}

}  // namespace

std::string valid_utf8(const std::string& text) {
    // ASCII, as ids and signal labels mostly are, is valid as it is.
    bool ascii = true;
    for (const char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t n = sequence_at(text, i, code);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken start survives:
            // E2 82 41 gives two replacement characters and then "A".
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

namespace {

std::string visible_text(const std::string& text, bool backslash_as_is) {
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t n = sequence_at(text, i, code);
        if (n == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += buf;
            ++i;
            continue;
        }
        // Doubling the backslash keeps a typed \x0A apart from an escaped line feed. With
        // backslash_as_is that distinction is given up.
        if (code == '\\') {
            out += backslash_as_is ? "\\" : "\\\\";
        } else if (n == 1 && invisible(code)) {
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(code));
            out += buf;
        } else if (invisible(code)) {
            std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(code));
            out += buf;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace

std::string visible(const std::string& text) { return visible_text(text, false); }

std::string visible_path(const std::string& path) {
#if defined(_WIN32)
    return visible_text(path, true);
#else
    return visible_text(path, false);
#endif
}

}  // namespace kelvra_client
