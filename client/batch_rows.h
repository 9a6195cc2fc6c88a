// Reading clients from batch CSV rows (the format of docs/batch-format.md).
#ifndef KELVRA_CLIENT_BATCH_ROWS_H
#define KELVRA_CLIENT_BATCH_ROWS_H

#include <cstddef>
#include <string>
#include <vector>

#include "client.h"

namespace kelvra_client {

// Column names of a batch file, in the order they were read.
struct BatchHeader {
    std::vector<std::string> columns;
};

// Splits one CSV line into fields (RFC 4180 quoting within the line; a quote
// left open at the end of the line is an InputError without a place).
std::vector<std::string> split_csv_line(const std::string& line);

// The header line (a UTF-8 byte-order mark before it is skipped).
BatchHeader parse_batch_header(const std::string& text);
// The client of one data row; throws InputError("row N, column c", ...).
Client client_from_row(const BatchHeader& header, const std::vector<std::string>& fields,
                       std::size_t row);

// True for a row holding nothing but blanks (skipped, not an error).
bool is_blank_row(const std::string& line);

}  // namespace kelvra_client

#endif
