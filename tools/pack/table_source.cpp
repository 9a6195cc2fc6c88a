/*
 * Turns line-based table text into checked name-and-rows records, stopping at the first line that
 * breaks a rule. A file is read whole into a string, then handed on line by line to a small state
 * machine that is either between tables or inside one. Inside a table, headers must come before
 * rows, rows must climb in frequency, and the closing line moves the finished table to the
 * caller's vector. Errors travel as a false return plus a message built from the current line
 * number. Name clashes are not looked for during parsing, so the uniqueness check has to be run
 * separately on the collected tables.
 */
#include "table_source.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace kelvra_pack {
namespace {

// Longest record name the library can build a lookup for.
constexpr std::size_t MAX_NAME_LENGTH = 255;

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The rest of the line after the first word, trimmed.
std::string rest_after_keyword(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    // The search starts at the first non-blank character, so indentation is not mistaken for the
    // gap after the keyword.
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return std::string();
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return std::string();
    std::size_t end = line.find_last_not_of(" \t");
    // Inner spaces survive: "unit  dB SPL  " gives at = 6 and end = 11, so six characters, "dB
    // SPL", are returned.
    return line.substr(at, end - at + 1);
}

bool parse_frequency(const std::string& word, std::uint16_t* out) {
    // Five digits hold the whole 16-bit range and keep the sum at 99999 or less, so it cannot
    // overflow before the range test. "00250" passes as 250, while "000250" is refused for its
    // length.
    if (word.empty() || word.size() > 5) return false;
    unsigned long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value > 65535) return false;
    *out = static_cast<std::uint16_t>(value);
    return true;
}

// A plain decimal figure ([sign] digits [. digits] [exponent]); strtod then
// gives the double nearest to it.
bool parse_level(const std::string& word, double* out) {
    std::size_t i = 0;
    const std::size_t n = word.size();
    if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && word[i] >= '0' && word[i] <= '9') ++i, ++digits;
    if (i < n && word[i] == '.') {
        ++i;
        while (i < n && word[i] >= '0' && word[i] <= '9') ++i, ++digits;
    }
    // Digits on both sides of the point share one count, so "5." and ".5" pass but "." and "-" do
    // not.
    if (digits == 0) return false;
    if (i < n && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < n && word[i] >= '0' && word[i] <= '9') ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    // The scan must use up the whole word. This keeps out forms strtod would accept by itself,
    // such as "inf", "nan" and hexadecimal.
    if (i != n) return false;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    // Both range ends are refused: "1e400" overflows to infinity, and "1e-400" is too small for a
    // double.
    if (end != word.c_str() + n || !std::isfinite(value) || errno == ERANGE) return false;
    *out = value;
    return true;
}

bool is_row_status(const std::string& word) {
    return word == "published" || word == "derived" || word == "designed" || word == "provisional";
}

bool valid_source_ids(const std::string& word) {
    // Checks only where the '+' signs stand, so that no id is empty: "a+b" passes, "+a", "a+" and
    // "a++b" fail. What the ids say is not examined.
    if (word.empty() || word.front() == '+' || word.back() == '+') return false;
    return word.find("++") == std::string::npos;
}

bool valid_name(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME_LENGTH) return false;
    for (char c : name) {
        // Bytes above 127 fail whether char is signed (they are negative, so below the space) or
        // unsigned (they are above '~').
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

// Holds the state carried from one line to the next. Feed it lines in order, stop at the first
// false, and call finish() after the last line. The two pointers are borrowed, so both must be
// non-null and outlive the parser.
class Parser {
  public:
    Parser(const std::string& file, std::vector<Source_Table>* tables, std::string* error)
        : file_(file), tables_(tables), error_(error) {}

    bool line(std::size_t number, std::string text) {
        number_ = number;
        std::size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        // Reading in binary leaves the '\r' of a CRLF ending in place. Left there, it would count
        // as the value of a header that has none.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::vector<std::string> words = split_words(text);
        if (words.empty()) return true;
        const std::string& keyword = words[0];
        if (!open_) {
            if (keyword != "table") {
                return fail("expected 'table NAME', found '" + keyword + "'");
            }
            return open(words);
        }
        if (keyword == "table") return fail("'table' inside table " + table_.name + " (no 'end')");
        if (keyword == "end") return close(words);
        if (keyword == "quantity" || keyword == "unit" || keyword == "status" ||
            keyword == "source" || keyword == "derivation") {
            return header(keyword, rest_after_keyword(text));
        }
        // Anything that is not a keyword is taken as a row, so a misspelt header is reported as a
        // bad frequency.
        return row(words);
    }

    bool finish() {
        if (!open_) return true;
        // Points the message at the line that opened the table instead of the last line read.
        number_ = table_.line;
        return fail("table " + table_.name + " has no 'end'");
    }

  private:
    // Returns false in every case, so callers can report and leave in one statement. number_ must
    // already be set to the line at fault.
    bool fail(const std::string& reason) {
        *error_ = file_ + ":" + std::to_string(number_) + ": " + reason;
        return false;
    }

    bool open(const std::vector<std::string>& words) {
        if (words.size() != 2) return fail("expected 'table NAME' with one name");
        if (!valid_name(words[1])) {
            return fail("table name '" + words[1] +
                        "' must be 1 to 255 printable ASCII characters without spaces");
        }
        open_ = true;
        // Everything kept per table is reset here, including table_, which close() leaves
        // moved-from.
        table_ = Source_Table{};
        table_.name = words[1];
        table_.file = file_;
        table_.line = number_;
        seen_headers_.clear();
        derivations_ = 0;
        needs_derivation_ = false;
        return true;
    }

    bool header(const std::string& keyword, const std::string& value) {
        if (!table_.rows.empty()) return fail("header '" + keyword + "' after the first row");
        if (value.empty()) return fail("header '" + keyword + "' needs a value");
        const bool repeatable = keyword == "source" || keyword == "derivation";
        // insert() reports false when the key is already there. Repeatable headers short-circuit
        // past it and are never recorded.
        if (!repeatable && !seen_headers_.insert({keyword, number_}).second) {
            return fail("header '" + keyword + "' given twice");
        }
        if (keyword == "derivation") ++derivations_;
        return true;
    }

    bool row(const std::vector<std::string>& words) {
        std::uint16_t frequency = 0;
        if (!parse_frequency(words[0], &frequency)) {
            return fail("frequency '" + words[0] + "' is not an integer from 0 to 65535");
        }
        if (words.size() < 2) return fail("row at " + words[0] + " Hz has no level");
        double level = 0;
        if (!parse_level(words[1], &level)) {
            return fail("level '" + words[1] + "' is not a finite decimal number");
        }
        if (words.size() > 4) return fail("row has more than frequency, level, status and source");
        if (words.size() >= 3) {
            if (!is_row_status(words[2])) {
                return fail("row status '" + words[2] +
                            "' is not published, derived, designed or provisional");
            }
            // Only noted here and tested in close(). A row without a status word makes no such
            // demand.
            if (words[2] != "published") needs_derivation_ = true;
        }
        if (words.size() == 4 && !valid_source_ids(words[3])) {
            return fail("source '" + words[3] + "' must be ids joined by '+'");
        }
        // The emptiness test must come first, since back() needs a row. Equal counts as out of
        // order: after 250, both 250 and 125 fail and 500 passes, so a table never holds a
        // frequency twice.
        if (!table_.rows.empty() && frequency <= table_.rows.back().first) {
            return fail("frequency " + std::to_string(frequency) + " Hz does not follow " +
                        std::to_string(table_.rows.back().first) + " Hz in ascending order");
        }
        table_.rows.emplace_back(frequency, level);
        return true;
    }

    bool close(const std::vector<std::string>& words) {
        if (words.size() != 1) return fail("'end' takes nothing after it");
        if (needs_derivation_ && derivations_ == 0) {
            return fail("table " + table_.name +
                        " has derived, designed or provisional rows but no 'derivation'");
        }
        // The table reaches the caller only here, after its last check, so a table that fails
        // part-way is never appended.
        tables_->push_back(std::move(table_));
        open_ = false;
        return true;
    }

    std::string file_;
    std::vector<Source_Table>* tables_;
    std::string* error_;
    std::size_t number_ = 0;
    bool open_ = false;
    Source_Table table_;
    std::map<std::string, std::size_t> seen_headers_;
    std::size_t derivations_ = 0;
    bool needs_derivation_ = false;
};

}  // namespace

bool parse_table_source(const std::string& text, const std::string& file,
                        std::vector<Source_Table>* tables, std::string* error) {
    Parser parser(file, tables, error);
    std::istringstream in(text);
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line)) {
        // Counting starts at 1, to match what editors show.
        if (!parser.line(++number, line)) return false;
    }
    return parser.finish();
}

bool read_table_source(const std::string& path, std::vector<Source_Table>* tables,
                       std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open the file";
        return false;
    }
    std::ostringstream text;
    // An empty file sets the fail bit on text, not on in. The string is then empty and parses
    // successfully to no tables.
    text << in.rdbuf();
    if (in.bad()) {
        *error = path + ": cannot read the file";
        return false;
    }
    return parse_table_source(text.str(), path, tables, error);
}

bool check_unique_names(const std::vector<Source_Table>& tables, std::string* error) {
    // The pointers refer to elements of the caller's vector, which stays unchanged during the
    // call.
    std::map<std::string, const Source_Table*> seen;
    for (const Source_Table& table : tables) {
        // emplace() keeps the existing entry on a clash, so inserted.first still leads to the
        // earlier definition named in the message.
        auto inserted = seen.emplace(table.name, &table);
        if (!inserted.second) {
            const Source_Table& first = *inserted.first->second;
            *error = table.file + ":" + std::to_string(table.line) + ": table " + table.name +
                     " is defined twice (first at " + first.file + ":" +
                     std::to_string(first.line) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace kelvra_pack
