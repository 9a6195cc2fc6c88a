// An error in what the user gave kelvra-fit: where it is and what was expected.
#ifndef KELVRA_CLIENT_INPUT_ERROR_H
#define KELVRA_CLIENT_INPUT_ERROR_H

#include <stdexcept>
#include <string>

namespace kelvra_client {

// A place as a message shows it: a control character of a key the user
// gave (a JSON pointer holds the keys as they are) as \xHH, never raw on a
// terminal.
inline std::string shown_place(const std::string& where) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : where) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

class InputError : public std::runtime_error {
  public:
    // `where` is a JSON pointer, a "row N" / "row N, column c" position, or empty.
    InputError(std::string where, const std::string& message)
        : std::runtime_error(where.empty() ? message : shown_place(where) + ": " + message),
          m_where(std::move(where)),
          m_message(message) {}
    const std::string& where() const { return m_where; }
    // What is wrong, without the place (what() is "where: message").
    const std::string& message() const { return m_message; }

  private:
    std::string m_where;
    std::string m_message;
};

// A key as one token of a JSON pointer: "~" becomes "~0", "/" becomes "~1".
inline std::string pointer_token(const std::string& key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

}  // namespace kelvra_client

#endif
