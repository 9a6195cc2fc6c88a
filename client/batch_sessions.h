// Sessions in a batch: in a batch file with an "ear" column, the rows of one
// id (which follow each other) are the ears of one session, as a session
// file's ears are (docs/batch-format.md).
#ifndef KELVRA_CLIENT_BATCH_SESSIONS_H
#define KELVRA_CLIENT_BATCH_SESSIONS_H

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch_rows.h"

namespace kelvra_client {

// True when the header has an "ear" column.
bool has_ear_column(const BatchHeader& header);

// What a row's session makes of it.
struct SessionRow {
    std::size_t row = 0;
    std::string ear;  // "right", "left", or "" for a one-ear row
    // The session's binaural decision when its rows leave "binaural" empty:
    // binaural when both ears have a row. Nothing: the row's own cell holds.
    std::optional<bool> binaural;
    // "row N: ..." for a row that cannot be part of its session: its ear
    // word is wrong, its ear is given twice, it gives a shared column
    // (age_months, client_type, format, binaural) other than the session's
    // first row, it has no ear among rows that have, or its id's session was
    // at earlier rows.
    std::string error;
};

// Groups the rows of a batch with an "ear" column, in row order: a row is
// handed on once the rows after it show that its session is complete.
class Session_Grouper {
  public:
    explicit Session_Grouper(const BatchHeader& header);
    // The next row of the input (its fields; null for a line that cannot
    // be split, which stands alone).
    void add(std::size_t row, const std::vector<std::string>* fields);
    // The input has ended: every row held is ready.
    void finish();
    // The next ready row, in input order; false while none is ready.
    bool next(SessionRow& out);

  private:
    struct Held {
        std::size_t row;
        std::string ear;
        std::vector<std::string> shared;  // the cells of the shared columns
        std::string error;
    };
    void close();  // the held session is complete

    std::size_t columns_;
    std::optional<std::size_t> id_, ear_;
    std::vector<std::pair<std::string, std::size_t>> shared_;  // name, column
    std::string group_id_;
    std::vector<Held> group_;
    std::map<std::string, std::pair<std::size_t, std::size_t>> closed_;  // id -> first, last row
    std::deque<SessionRow> ready_;
};

}  // namespace kelvra_client

#endif
