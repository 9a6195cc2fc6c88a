// Text as it reaches outputs and messages: valid UTF-8, and visible.
#ifndef KELVRA_CLIENT_TEXT_H
#define KELVRA_CLIENT_TEXT_H

#include <string>

namespace kelvra_client {

// The text with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD, so that every writer (JSON above all) can take it.
std::string valid_utf8(const std::string& text);

// The text for an error message: control characters, invalid bytes and
// invisible or blank code points other than the space written as \xNN or
// \u{XXXX}, so that "hl_500" and "hl_500<NBSP>" look different.
std::string visible(const std::string& text);

// A file name for an error message, as visible() writes it but with the
// platform's own separators as typed: on Windows a backslash is a separator,
// never part of a name, so C:\data\a.json is written as typed.
std::string visible_path(const std::string& path);

}  // namespace kelvra_client

#endif
