// An error in what the user gave kelvra-fit: where it is and what was expected.
#ifndef KELVRA_CLIENT_INPUT_ERROR_H
#define KELVRA_CLIENT_INPUT_ERROR_H

#include <stdexcept>
#include <string>

namespace kelvra_client {

class InputError : public std::runtime_error {
  public:
    // `where` is a JSON pointer, a "row N" / "row N, column c" position, or empty.
    InputError(std::string where, const std::string& message)
        : std::runtime_error(where.empty() ? message : where + ": " + message),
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
