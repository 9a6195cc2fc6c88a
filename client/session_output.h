// Writing a session's fitting: each ear under its own heading, as one JSON
// document, or as tidy CSV rows with an ear column.
#ifndef KELVRA_CLIENT_SESSION_OUTPUT_H
#define KELVRA_CLIENT_SESSION_OUTPUT_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "session.h"

namespace kelvra_client {

// A heading for the session, then each ear's table (write_table) under its
// own heading, right ear first.
void write_session_table(std::ostream& out, const SessionFit& fit);

// {"id", "binaural", "ears": {"left": ..., "right": ...}}, each ear's object
// the one-ear document (fit_to_json) of its fit.
nlohmann::json session_fit_to_json(const SessionFit& fit);

// The CSV header with "ear" after "client": "client,ear,quantity,frequency,
// level,unit", or the wide layout's header with the ear column.
std::string ear_csv_header(bool wide = false);
// The one-ear rows of `fit` (append_csv_rows, or append_wide_csv_rows) with
// `ear` ("left", "right", or "" for a one-ear client) in the second column.
void append_ear_csv_rows(std::string& out, const Fit& fit, const std::string& ear,
                         bool wide = false);
// Every ear's rows, right ear first.
void append_session_csv_rows(std::string& out, const SessionFit& fit);

}  // namespace kelvra_client

#endif
