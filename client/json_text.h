// Reading a JSON document from text strictly: what the usual parser lets
// through silently (a key twice in one object, absurd nesting, an oversized
// text) is an InputError naming where it is.
#ifndef KELVRA_CLIENT_JSON_TEXT_H
#define KELVRA_CLIENT_JSON_TEXT_H

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace kelvra_client {

// Parses `text` as one JSON document. `what` names the document in the size
// message ("a client file"). Malformed JSON, a key given twice in one object
// (naming its JSON pointer and both lines), more than `max_bytes` or nesting
// deeper than `max_nesting` throw InputError.
nlohmann::json json_from_text(const std::string& text, const char* what, std::size_t max_bytes,
                              std::size_t max_nesting);

}  // namespace kelvra_client

#endif
