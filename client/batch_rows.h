// Reading clients from batch CSV rows (the format of docs/batch-format.md).
#ifndef KELVRA_CLIENT_BATCH_ROWS_H
#define KELVRA_CLIENT_BATCH_ROWS_H

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "batch_ids.h"
#include "client.h"

namespace kelvra_client {

// Column names of a batch file, in the order they were read.
struct BatchHeader {
    std::vector<std::string> columns;
};

// A batch line holds at most this many bytes (the header of every column
// the format names fits many times over), and a field at most this many: a
// cell is a word, a number or an id, never a document.
constexpr std::size_t kMaxBatchLineBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxBatchFieldBytes = 1024;

// std::getline that keeps at most kMaxBatchLineBytes + 1 bytes of a line
// (the rest of a longer line is read and dropped), so that a file without
// line breaks costs no more memory than a line; split_csv_line then refuses it.
bool read_batch_line(std::istream& in, std::string& line);

// Splits one CSV line into fields (RFC 4180 quoting within the line; a quote
// left open at the end of the line is an InputError without a place).
std::vector<std::string> split_csv_line(const std::string& line);

// The header line (a UTF-8 byte-order mark before it is skipped).
BatchHeader parse_batch_header(const std::string& text);
// The client of one data row; throws InputError("row N, column c", ...).
Client client_from_row(const BatchHeader& header, const std::vector<std::string>& fields,
                       std::size_t row);

// The id of a data row as client_from_row gives it (its "id" cell, or the
// row number), for a row that may be bad otherwise.
std::string row_id(const BatchHeader& header, const std::vector<std::string>& fields,
                   std::size_t row);

// True for a row holding nothing but blanks (skipped, not an error).
bool is_blank_row(const std::string& line);

}  // namespace kelvra_client

#endif
