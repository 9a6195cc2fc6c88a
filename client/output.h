// Writing a fitting as a readable table, one JSON document, or tidy CSV rows.
#ifndef KELVRA_CLIENT_OUTPUT_H
#define KELVRA_CLIENT_OUTPUT_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "fitting.h"

namespace kelvra_client {

// The signal whose result reports the table shows: the middle one (average
// speech among soft, average and loud).
const SignalFit* reference_signal(const Fit& fit);

void write_table(std::ostream& out, const Fit& fit);
nlohmann::json fit_to_json(const Fit& fit);
void write_csv_header(std::ostream& out);
void write_csv_rows(std::ostream& out, const Fit& fit);
// The same rows appended to a string (the batch's per-client buffer).
void append_csv_rows(std::string& out, const Fit& fit);

// A CSV field, quoted when it needs to be.
std::string csv_field(const std::string& text);
// A level as the shortest text that reads back as the same double.
std::string level_text(double level);

}  // namespace kelvra_client

#endif
