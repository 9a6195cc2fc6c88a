// A fitting session: both ears of one client, each a one-ear client of its
// own (its audiogram, transforms, hearing aid, overrides and measured
// responses), with the fields they share and one binaural decision.
#ifndef KELVRA_CLIENT_SESSION_H
#define KELVRA_CLIENT_SESSION_H

#include <optional>
#include <string>
#include <vector>

#include "client.h"
#include "fitting.h"

namespace kelvra_client {

enum class Ear { RIGHT, LEFT };

// The ears in the order every output lists them: right, then left, as
// audiogram reports read.
constexpr Ear kEarOrder[] = {Ear::RIGHT, Ear::LEFT};

// "right" or "left": the word of files, CSV columns and Python keywords.
const char* ear_word(Ear ear);
// The ear of a word, or nothing for any other text.
std::optional<Ear> ear_of_word(const std::string& word);

// The binaural decision when the session states none: binaural when both
// ears are aided (both are in the session), monaural for one aided ear.
bool default_binaural(bool right_aided, bool left_aided);

struct Session {
    std::string id;
    bool binaural = false;
    // Each a whole one-ear client: the shared fields, the session's id and
    // its binaural decision already set in it. At least one is present.
    std::optional<Client> right, left;

    const std::optional<Client>& ear(Ear e) const { return e == Ear::RIGHT ? right : left; }
    std::optional<Client>& ear(Ear e) { return e == Ear::RIGHT ? right : left; }
    // The ears present, in kEarOrder.
    std::vector<Ear> ears() const;
};

// The fields a session shares that two ears' clients give differently: ""
// when they agree, else the first such field and both values, e.g.
// "age_months (720 and 600)". Shared: age, client type, format and the test
// signals.
std::string shared_field_difference(const Client& right, const Client& left);

// A session of the ears given (at least one): the id and the binaural
// decision (`binaural`, or default_binaural when not given) set on each ear.
// Throws InputError("", ...) for no ear, or for ears that differ in a shared
// field (shared_field_difference).
Session make_session(const std::string& id, std::optional<Client> right, std::optional<Client> left,
                     std::optional<bool> binaural);

struct EarFit {
    Ear ear;
    Fit fit;
};

struct SessionFit {
    std::string id;
    bool binaural = false;
    std::vector<EarFit> ears;  // the ears of the session, in kEarOrder

    const Fit* ear(Ear e) const;
};

// Fits each ear as fit_client does. An InputError of an ear's fit names the
// ear: a JSON pointer within the ear gets the ear's place in a session file
// ("/measured/..." becomes "/ears/left/measured/..."), an error without a
// place gets "/ears/left".
SessionFit fit_session(const Session& session, const ReportSelection& reports = Reports::ALL);

// "" when every ear has targets for every signal; else the first ear's
// no_targets_reason with the ear named ("left ear: no targets: ...").
std::string no_targets_reason(const SessionFit& fit);

// The place of an ear's fields in a session file: "/ears/left".
std::string ear_path(Ear ear);

}  // namespace kelvra_client

#endif
