// Reading a client file of either form: one ear (the fields of one client at
// the top) or a session (the shared fields at the top, each ear's own under
// "ears": {"left": {...}, "right": {...}}; docs/client-format.md).
#ifndef KELVRA_CLIENT_SESSION_JSON_H
#define KELVRA_CLIENT_SESSION_JSON_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "client.h"
#include "session.h"

namespace kelvra_client {

// What a client file holds: exactly one of the two is set.
struct ClientFile {
    std::optional<Client> client;    // the one-ear form
    std::optional<Session> session;  // the session form
};

// True for a document in the session form (it has "ears").
bool is_session_document(const nlohmann::json& doc);

// The session of a document in the session form. Throws InputError naming
// the JSON pointer, the ear in it (/ears/left/assessment/thresholds/2/level);
// a field of one ear at the top, or a shared field under an ear, is an error
// saying where it goes.
Session session_from_json(const nlohmann::json& doc, const std::string& default_id);

// Either form, as client_from_json and session_from_json read them.
ClientFile client_file_from_json(const nlohmann::json& doc, const std::string& default_id);
ClientFile client_file_from_json_text(const std::string& text, const std::string& default_id);

}  // namespace kelvra_client

#endif
