/*
 * Turns a client file's JSON into either a Client or a Session, the form chosen by the "ears" key.
 * For a session, check_top first refuses misplaced and unknown fields; session_from_json then
 * builds a one-ear document for each ear, reads it with client_from_json and joins the results
 * through make_session. Which fields are shared and which belong to one ear is taken from
 * kClientFileFields throughout. Errors found in a built document are given the place the field has
 * in the session file.
 */
#include "session_json.h"

#include "client_json.h"
#include "input_error.h"

namespace kelvra_client {
namespace {

using nlohmann::json;

// The fields of a client file that belong to one ear (per_ear), or to
// both; the one-ear form has both at the top.
bool is_field(const std::string& key, bool per_ear) {
    // A name that isn't in the table gives false for either value of per_ear, so check_top asks
    // both ways to tell a misplaced field from an unknown one.
    for (const ClientFileField& f : kClientFileFields) {
        if (key == f.name) return f.per_ear == per_ear;
    }
    return false;
}

std::string list(bool per_ear) {
    std::string out;
    for (const ClientFileField& f : kClientFileFields) {
        if (f.per_ear == per_ear) out += (out.empty() ? "" : ", ") + std::string(f.name);
    }
    return out;
}

// The first token of a JSON pointer: "assessment" of "/assessment/unit".
std::string first_token(const std::string& pointer) {
    if (pointer.empty() || pointer[0] != '/') return "";
    // In "/assessment/unit" the second slash is at 11, so 10 characters are taken from position 1.
    // Without a second slash find gives npos, and the huge count makes substr take all the rest.
    return pointer.substr(1, pointer.find('/', 1) - 1);
}

void check_top(const json& doc) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const std::string at = "/" + pointer_token(key);
        // Asked before the unknown-field test, which would also catch a per-ear field but couldn't
        // say where it belongs.
        if (is_field(key, true))
            throw InputError(at,
                             "a field of one ear: in a session file it goes under "
                             "/ears/left or /ears/right (/ears/left" +
                                 at + ")");
        if (key != "ears" && !is_field(key, false))
            throw InputError(
                at, "unknown field (known fields of a session: " + list(false) + ", ears)");
    }
    const json& ears = doc["ears"];
    if (!ears.is_object())
        throw InputError("/ears", "expected an object with \"left\" and/or \"right\"");
    if (ears.empty()) throw InputError("/ears", "expected at least one ear (\"left\", \"right\")");
    for (auto it = ears.begin(); it != ears.end(); ++it) {
        const std::string at = "/ears/" + pointer_token(it.key());
        if (!ear_of_word(it.key()))
            throw InputError(at, "unknown ear (expected \"left\" or \"right\")");
        if (!it.value().is_object()) throw InputError(at, "expected an object of the ear's fields");
        for (auto f = it.value().begin(); f != it.value().end(); ++f) {
            const std::string field = at + "/" + pointer_token(f.key());
            if (is_field(f.key(), false))
                throw InputError(field,
                                 "a field both ears share: in a session file it goes at "
                                 "the top (/" +
                                     pointer_token(f.key()) + ")");
            if (!is_field(f.key(), true))
                throw InputError(field,
                                 "unknown field (known fields of an ear: " + list(true) + ")");
        }
    }
}

}  // namespace

bool is_session_document(const json& doc) { return doc.is_object() && doc.contains("ears"); }

Session session_from_json(const json& doc, const std::string& default_id) {
    if (!doc.is_object()) throw InputError("", "expected an object");
    check_top(doc);
    const json& ears = doc["ears"];
    json shared = json::object();
    for (const ClientFileField& f : kClientFileFields) {
        // Absent fields are left out, not set to null, so client_from_json meets a missing shared
        // field just as in a one-ear file.
        if (!f.per_ear && doc.contains(f.name)) shared[f.name] = doc[f.name];
    }
    // Decided here because a built document holds one ear and can't show whether the other is
    // present. A stated decision was already copied by the loop above.
    if (!doc.contains("binaural"))
        shared["binaural"] = default_binaural(ears.contains("right"), ears.contains("left"));
    std::optional<Client> clients[2];
    for (Ear e : kEarOrder) {
        if (!ears.contains(ear_word(e))) continue;
        // The ear as a one-ear client file: the shared fields and its own.
        json one = shared;
        const json& own = ears[ear_word(e)];
        // An ear's own key can't overwrite a shared one: check_top has already refused shared
        // fields under an ear.
        for (auto it = own.begin(); it != own.end(); ++it) one[it.key()] = it.value();
        try {
            clients[static_cast<int>(e)] = client_from_json(one, default_id);
        } catch (const InputError& error) {
            // A shared field stands at the top of the session file too, so its pointer is already
            // right. For an ear's own field the path goes in front: "/assessment/unit" becomes
            // "/ears/left/assessment/unit".
            if (!is_field(first_token(error.where()), true)) throw;
            throw InputError(ear_path(e) + error.where(), error.message());
        }
    }
    std::optional<Client>& right = clients[static_cast<int>(Ear::RIGHT)];
    std::optional<Client>& left = clients[static_cast<int>(Ear::LEFT)];
    // Both ears were read with the same shared fields and default id, so either one can supply the
    // session's values. The id is copied out first because the clients are moved from in the call
    // below.
    const std::string id = right ? right->id : left->id;
    const bool binaural = right ? right->binaural : left->binaural;
    return make_session(id, std::move(right), std::move(left), binaural);
}

ClientFile client_file_from_json(const json& doc, const std::string& default_id) {
    ClientFile file;
    if (is_session_document(doc)) {
        file.session = session_from_json(doc, default_id);
        return file;
    }
    // An ear at the top: a session written without its "ears".
    for (Ear e : kEarOrder) {
        // Checked before the one-ear reading so that the error can point to /ears.
        if (doc.is_object() && doc.contains(ear_word(e)))
            throw InputError(
                std::string("/") + ear_word(e),
                "an ear: in a session file the ears go under /ears (" + ear_path(e) + ")");
    }
    file.client = client_from_json(doc, default_id);
    return file;
}

ClientFile client_file_from_json_text(const std::string& text, const std::string& default_id) {
    return client_file_from_json(parse_client_json(text), default_id);
}

}  // namespace kelvra_client
