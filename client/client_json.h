// Reading a client description from JSON (the format of docs/client-format.md).
#ifndef KELVRA_CLIENT_CLIENT_JSON_H
#define KELVRA_CLIENT_CLIENT_JSON_H

#include <nlohmann/json.hpp>
#include <string>

#include "client.h"
#include "input_error.h"

namespace kelvra_client {

// A client file is a few kilobytes; larger text and deeper nesting are refused
// before they can take the machine's memory.
constexpr std::size_t kMaxClientFileBytes = 1 << 20;
constexpr std::size_t kMaxClientNesting = 32;

// Throws InputError naming the JSON pointer of the first bad value.
Client client_from_json(const nlohmann::json& doc, const std::string& default_id);

// Parses a client file's text as client_from_json_text does, without reading
// the client from it (either form of client file).
nlohmann::json parse_client_json(const std::string& text);

// Parses text; malformed JSON, a key given twice in one object, more than
// kMaxClientFileBytes or deeper nesting than kMaxClientNesting are
// InputErrors too.
Client client_from_json_text(const std::string& text, const std::string& default_id);

}  // namespace kelvra_client

#endif
