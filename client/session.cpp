/*
 * Joins one or two one-ear clients into a session and fits it ear by ear. make_session checks that
 * two ears agree on their shared fields, then writes one id and one binaural decision into each;
 * fit_session later hands each present ear to fit_client by itself, so the decision has to be in
 * the client by then. Fits are stored in the order of kEarOrder, and no_targets_reason reports the
 * first ear in that order that has a reason.
 */
#include "session.h"

#include "input_error.h"
#include "vocabulary.h"

namespace kelvra_client {

const char* ear_word(Ear ear) { return ear == Ear::RIGHT ? "right" : "left"; }

// The match is exact and case-sensitive: "Right" or an empty word gives nothing.
std::optional<Ear> ear_of_word(const std::string& word) {
    if (word == "right") return Ear::RIGHT;
    if (word == "left") return Ear::LEFT;
    return std::nullopt;
}

bool default_binaural(bool right_aided, bool left_aided) { return right_aided && left_aided; }

std::string ear_path(Ear ear) { return std::string("/ears/") + ear_word(ear); }

std::vector<Ear> Session::ears() const {
    std::vector<Ear> out;
    for (Ear e : kEarOrder) {
        if (ear(e)) out.push_back(e);
    }
    return out;
}

namespace {

std::string signal_text(const std::vector<Signal>& signals) {
    std::string out;
    // An empty list stands for the default signals, so the message names those and not a blank.
    for (const Signal& s : signals.empty() ? default_signals() : signals)
        out += (out.empty() ? "" : ", ") + s.label;
    return out;
}

// Order counts and levels are compared exactly: the same two signals listed the other way round
// are a difference.
bool same_signals(const std::vector<Signal>& a, const std::vector<Signal>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].effort != b[i].effort || a[i].level != b[i].level ||
            a[i].label != b[i].label)
            return false;
    }
    return true;
}

}  // namespace

std::string shared_field_difference(const Client& r, const Client& l) {
    if (r.age_months != l.age_months)
        return "age_months (" + std::to_string(r.age_months) + " and " +
               std::to_string(l.age_months) + ")";
    if (r.client_type != l.client_type)
        return std::string("client_type (") + client_types().word_of(r.client_type) + " and " +
               client_types().word_of(l.client_type) + ")";
    if (r.format != l.format)
        return std::string("format (") + formats().word_of(r.format) + " and " +
               formats().word_of(l.format) + ")";
    if (!same_signals(r.signals, l.signals))
        return "signal (" + signal_text(r.signals) + " and " + signal_text(l.signals) + ")";
    return "";
}

Session make_session(const std::string& id, std::optional<Client> right, std::optional<Client> left,
                     std::optional<bool> binaural) {
    if (!right && !left) throw InputError("", "a session needs at least one ear");
    if (right && left) {
        const std::string difference = shared_field_difference(*right, *left);
        if (!difference.empty())
            throw InputError(
                "", "the ears of one session share " + difference + ": they must be the same");
    }
    Session s;
    s.id = id;
    // A stated decision wins over the default, even false with both ears present.
    s.binaural = binaural ? *binaural : default_binaural(right.has_value(), left.has_value());
    s.right = std::move(right);
    s.left = std::move(left);
    for (Ear e : kEarOrder) {
        if (!s.ear(e)) continue;
        // Replaces whatever id and decision the ear came with, since fit_client is given the ear's
        // client and not the session.
        s.ear(e)->id = id;
        s.ear(e)->binaural = s.binaural;
    }
    return s;
}

const Fit* SessionFit::ear(Ear e) const {
    for (const EarFit& f : ears) {
        // The pointer leads into `ears`, so it holds only while that vector is alive and
        // unchanged; an ear not fitted gives null.
        if (f.ear == e) return &f.fit;
    }
    return nullptr;
}

SessionFit fit_session(const Session& session, const ReportSelection& reports) {
    SessionFit out;
    out.id = session.id;
    out.binaural = session.binaural;
    for (Ear e : session.ears()) {
        try {
            out.ears.push_back({e, fit_client(*session.ear(e), reports)});
        } catch (const InputError& error) {
            const std::string& where = error.where();
            // A place that doesn't start with '/' is no JSON pointer and can't follow an ear's
            // path, so that error goes on unchanged.
            if (!where.empty() && where[0] != '/') throw;
            throw InputError(ear_path(e) + where, error.message());
        }
    }
    return out;
}

std::string no_targets_reason(const SessionFit& fit) {
    for (const EarFit& f : fit.ears) {
        // This is the overload for one ear's Fit, not a recursive call.
        const std::string reason = no_targets_reason(f.fit);
        if (!reason.empty()) return std::string(ear_word(f.ear)) + " ear: " + reason;
    }
    // A fit without ears gets a reason of its own, so "" can't mean that nothing was fitted.
    return fit.ears.empty() ? "no ear to fit" : "";
}

}  // namespace kelvra_client
