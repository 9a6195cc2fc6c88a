// The unit of every output quantity: one table that JSON, CSV, the table
// view, Python and the page all read, so a quantity carries the same label
// everywhere. The label says what the number is (a level in ear-canal SPL, a
// gain or difference in dB, a ratio), which is not always the unit code the
// library sets on its container (an RECD it tags as ear-canal SPL is a
// difference, a compression ratio it tags as none is a ratio).
#ifndef KELVRA_CLIENT_UNITS_H
#define KELVRA_CLIENT_UNITS_H

#include <string>
#include <vector>

namespace kelvra_client {

enum class Unit : unsigned char {
    DB,                  // "dB": a gain, a difference or a correction
    DB_HL,               // "dB HL"
    DB_SPL,              // "dB SPL": a level in the ear canal
    DB_SPL_SOUND_FIELD,  // "dB SPL (sound field)": at the listener's place, no head present
    DB_SPL_COUPLER,      // "dB SPL (2cc coupler)"
    RATIO,               // "ratio": a compression ratio, input change over output change
    SII,                 // "SII": a speech intelligibility index, 0 to 1
    BANDS,               // "bands": a count of frequency bands
    OF_FORMAT,  // the verification format's unit (targets and what is measured against them)
};

// The label of a unit; OF_FORMAT has none of its own and gives "".
const char* unit_label(Unit unit);

// Every label, in the order of Unit without OF_FORMAT: Python's unit codes
// index this list.
const std::vector<std::string>& unit_labels();

// The unit of targets in a verification format (Tarvik::Verification_Format):
// ear-canal SPL, a gain in dB, or SPL in the 2cc coupler.
Unit format_unit(int format);

// The unit of a report of the catalogue (fitting.h) for a client fitted in
// `format`; throws std::out_of_range for a name the catalogue lacks.
Unit report_unit(const std::string& name, int format);

// The label of report_unit(name, format).
const char* report_unit_label(const std::string& name, int format);

}  // namespace kelvra_client

#endif
