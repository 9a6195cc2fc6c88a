// Writing a fitting as a readable table, one JSON document, or CSV rows: tidy
// (one row per level) or wide (one row per quantity, the levels as columns).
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

// The wide layout: one row per quantity and signal (the signal empty for the
// assessment's quantities; a quantity that several signals give with the
// same levels is one row naming them, separated by ';'),
// "client,quantity,signal,unit,value" and then one
// column per frequency of the grid (ALL_VALID_FREQUENCIES) holding the level
// there, empty where the quantity has none. A value of no frequency (an SII)
// is in "value"; one found at a frequency is in that frequency's column.
// Levels are written as in the tidy rows. Throws std::runtime_error for a
// level off the grid or two at one frequency (no column could hold it).
void write_wide_csv_header(std::ostream& out);
void append_wide_csv_rows(std::string& out, const Fit& fit);

// A CSV field, quoted when it needs to be.
std::string csv_field(const std::string& text);
// A level as the shortest text that reads back as the same double.
std::string level_text(double level);

}  // namespace kelvra_client

#endif
