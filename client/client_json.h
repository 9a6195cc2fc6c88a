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

// The top-level fields of a one-ear client file, in the order errors list
// them: those both ears of a session share (at a session file's top) and
// those of one ear (under its "ears" / "left" or "right").
struct ClientFileField {
    const char* name;
    bool per_ear;
};
constexpr ClientFileField kClientFileFields[] = {
    {"id", false},        {"age_months", false}, {"client_type", false}, {"binaural", false},
    {"assessment", true}, {"transforms", true},  {"hearing_aid", true},  {"signal", false},
    {"format", false},    {"overrides", true},   {"measured", true}};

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
