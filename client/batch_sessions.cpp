/*
 * Decides for each row whether it fits the session its id names, and fills in the session's
 * binaural choice. The rows of one id are held in group_ until a row with another id, or with
 * none, arrives or finish is called; close then judges them together and moves them to ready_,
 * from which next hands them out. closed_ remembers the rows each finished id took up. A bad row
 * is passed on with its error text and nothing is thrown, so the other rows of its session still
 * go through.
 */
#include "batch_sessions.h"

#include "session.h"
#include "text.h"

namespace kelvra_client {
namespace {

// The columns the rows of one session give alike.
const char* const kSharedColumns[] = {"age_months", "client_type", "format", "binaural"};

// When a name stands in the header twice, the first column wins. Names must match exactly, case
// included.
std::optional<std::size_t> column(const BatchHeader& h, const std::string& name) {
    for (std::size_t i = 0; i < h.columns.size(); ++i) {
        if (h.columns[i] == name) return i;
    }
    return std::nullopt;
}

std::string at(std::size_t row) { return "row " + std::to_string(row); }

}  // namespace

bool has_ear_column(const BatchHeader& header) { return column(header, "ear").has_value(); }

Session_Grouper::Session_Grouper(const BatchHeader& header)
    : columns_(header.columns.size()), id_(column(header, "id")), ear_(column(header, "ear")) {
    // A shared column that the header lacks is left out of shared_, so close compares nothing for
    // it.
    for (const char* name : kSharedColumns) {
        if (const auto i = column(header, name)) shared_.emplace_back(name, *i);
    }
}

// The header must have an ear column, because ear_ is used untested for each readable row;
// has_ear_column answers that beforehand.
void Session_Grouper::add(std::size_t row, const std::vector<std::string>* fields) {
    // A row of the wrong width is refused by the row reader; it stands alone.
    const bool readable = fields != nullptr && fields->size() == columns_;
    const std::string id = readable && id_ ? (*fields)[*id_] : "";
    if (id.empty() || id != group_id_) close();
    Held held{row, readable ? (*fields)[*ear_] : "", {}, ""};
    if (readable) {
        for (const auto& s : shared_) held.shared.push_back((*fields)[s.second]);
    }
    if (!held.ear.empty() && !ear_of_word(held.ear))
        held.error =
            at(row) + ", column ear: expected left or right, got \"" + visible(held.ear) + "\"";
    // closed_ holds finished ids only. With id a at rows 2 and 3, b at row 4 and a again at row 5,
    // row 5 gets this error, which names rows 2-3.
    const auto earlier = id.empty() ? closed_.end() : closed_.find(id);
    if (held.error.empty() && earlier != closed_.end()) {
        const auto [first, last] = earlier->second;
        held.error =
            at(row) + ": id " + id + " was a session at " +
            (first == last ? at(first)
                           : "rows " + std::to_string(first) + "-" + std::to_string(last)) +
            "; the rows of one session follow each other";
    }
    if (id.empty() || earlier != closed_.end()) {
        // Alone: no id to group by, or it cannot join its id's session.
        group_.push_back(std::move(held));
        // Without a group_id_, close leaves closed_ as it is, so a later stray row of this id is
        // still told the rows of the id's first session.
        group_id_.clear();
        close();
        return;
    }
    group_id_ = id;
    group_.push_back(std::move(held));
}

void Session_Grouper::close() {
    if (group_.empty()) return;
    const std::string id = group_id_;
    bool ears[2] = {false, false};
    std::optional<std::size_t> first_valid;
    // A row found bad marks no ear, so it neither clashes with a later row nor makes the session
    // two-eared.
    for (std::size_t i = 0; i < group_.size(); ++i) {
        Held& h = group_[i];
        if (!h.error.empty()) continue;
        if (group_.size() > 1 && h.ear.empty()) {
            h.error = at(h.row) + ": the rows of id " + id + " are one session (rows " +
                      std::to_string(group_.front().row) + " to " +
                      std::to_string(group_.back().row) + "): give each row its ear";
            continue;
        }
        if (h.ear.empty()) continue;
        bool& seen = ears[static_cast<int>(*ear_of_word(h.ear))];
        if (seen) {
            std::size_t other = 0;
            for (std::size_t j = 0; j < i; ++j) {
                if (group_[j].ear == h.ear && group_[j].error.empty()) other = group_[j].row;
            }
            h.error = at(h.row) + ": the " + h.ear + " ear of id " + id + " is given twice (rows " +
                      std::to_string(other) + " and " + std::to_string(h.row) + ")";
            continue;
        }
        // The first good row with an ear is the one the others are measured against. Cells are
        // compared as text, so "60" and "060" differ.
        if (first_valid) {
            const Held& f = group_[*first_valid];
            for (std::size_t s = 0; s < shared_.size(); ++s) {
                if (h.shared[s] == f.shared[s]) continue;
                h.error = at(h.row) + ", column " + shared_[s].first + ": \"" + h.shared[s] +
                          "\", but " + at(f.row) + " of the same session gives \"" + f.shared[s] +
                          "\": the ears of one session share it";
                break;
            }
            if (!h.error.empty()) continue;
        } else {
            first_valid = i;
        }
        seen = true;
    }
    // The session's binaural decision, when its rows leave the cell empty.
    std::optional<bool> binaural;
    std::size_t binaural_cell = shared_.size();
    for (std::size_t s = 0; s < shared_.size(); ++s) {
        if (shared_[s].first == std::string("binaural")) binaural_cell = s;
    }
    const bool stated = first_valid && binaural_cell < shared_.size() &&
                        !group_[*first_valid].shared[binaural_cell].empty();
    // ears counts accepted rows only: with a good right row and a refused left one, the call gets
    // true and false.
    if (!stated)
        binaural =
            default_binaural(ears[static_cast<int>(Ear::RIGHT)], ears[static_cast<int>(Ear::LEFT)]);
    for (const Held& h : group_) {
        SessionRow r;
        r.row = h.row;
        r.ear = h.error.empty() ? h.ear : "";
        if (!h.ear.empty() && h.error.empty()) r.binaural = binaural;
        r.error = h.error;
        ready_.push_back(std::move(r));
    }
    if (!id.empty()) {
        auto& span = closed_[id];
        span = {group_.front().row, group_.back().row};
    }
    group_.clear();
    group_id_.clear();
}

void Session_Grouper::finish() { close(); }

// False means that no row is ready yet, not that the input has ended: drain it after add, and
// again after finish.
bool Session_Grouper::next(SessionRow& out) {
    if (ready_.empty()) return false;
    out = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

}  // namespace kelvra_client
