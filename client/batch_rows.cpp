/*
 * Turns the text of a batch file into clients. A line is read with a bounded length, split into
 * trimmed cells, and either checked once as the header or matched by position against that
 * header's columns to fill a Client. Splitting doesn't know which line it has, so its errors carry
 * an empty place, while the header and row steps name the header, row or column at fault. Bad
 * input is reported by throwing InputError, so a caller gets a whole client or none.
 */
#include "batch_rows.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "client_checks.h"
#include "input_error.h"
#include "text.h"
#include "vocabulary.h"

namespace kelvra_client {
namespace {

// Carriage return counts as blank, so lines ending in CR LF leave no trace in the last cell. Inner
// blanks stay: in "  a b\r" the first kept index is 2 and the last 4, giving the three characters
// "a b".
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A number as a person or a spreadsheet writes it: an optional sign, decimal
// digits with an optional decimal point, and (not for integers) an optional
// decimal exponent, with spaces around. Hex numbers, "inf", "nan", a NUL or
// anything else inside are refused, so a cell never reads as part of itself.
bool plain_number(const std::string& v, bool integer) {
    std::size_t i = 0, n = v.size();
    while (i < n && v[i] == ' ') ++i;
    while (n > i && v[n - 1] == ' ') --n;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < n && v[i] >= '0' && v[i] <= '9') ++i;
        return i - from;
    };
    if (i < n && (v[i] == '+' || v[i] == '-')) ++i;
    // Digits on both sides of the point add to one count, so "5." and ".5" pass while "." or a
    // lone sign has none and fails.
    std::size_t count = digits();
    if (!integer && i < n && v[i] == '.') {
        ++i;
        count += digits();
    }
    if (count == 0) return false;
    if (!integer && i < n && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < n && (v[i] == '+' || v[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Only a scan that reached the end accepts the cell: "12 dB" stops at the inner space, and
    // "12.0" read as an integer stops at the point.
    return i == n;
}

long integer_cell(const std::string& value, const std::string& where, long lo, long hi) {
    const bool plain = plain_number(value, true);
    // strtol sets errno on overflow but doesn't clear it on success, so a value left by an earlier
    // call would make a good cell look out of range.
    errno = 0;
    const long n = plain ? std::strtol(value.c_str(), nullptr, 10) : 0;
    // The plain flag is tested on its own because refused text leaves n at 0, which a range
    // including zero would let through.
    if (!plain || errno != 0 || n < lo || n > hi)
        throw InputError(where, "expected an integer from " + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ", got \"" + visible(value) + "\"");
    return n;
}

double level_cell(const std::string& value, const std::string& where) {
    // Refused text becomes NAN so that one test covers both bad syntax and bad range; this depends
    // on any_level being false for NAN.
    const double d = plain_number(value, false) ? std::strtod(value.c_str(), nullptr) : NAN;
    if (!any_level(d))
        throw InputError(where, any_level_expected() + ", got \"" + visible(value) + "\"");
    return d;
}

// Frequency of a "hl_<f>" / "ucl_<f>" column, 0 for other columns.
unsigned frequency_of(const std::string& column, const char* prefix) {
    const std::string p(prefix);
    if (column.compare(0, p.size(), p) != 0) return 0;
    const std::string digits = column.substr(p.size());
    // Five digits at most keeps the conversion from overflowing; signs, spaces and points are
    // refused here too, since strtoul would accept some of them.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits.size() > 5)
        return 0;
    const unsigned long f = std::strtoul(digits.c_str(), nullptr, 10);
    // The upper limit is what the unsigned short frequency in a Client can hold. "hl_70000" has
    // five digits but gives 0, so the header check treats it as an unknown column.
    return f >= 1 && f <= 65535 ? static_cast<unsigned>(f) : 0;
}

}  // namespace

// A row of commas alone is not blank: it goes on to be parsed like any other row.
bool is_blank_row(const std::string& line) { return trim(line).empty(); }

// Works on rows that client_from_row would refuse, as it stops at the shorter of the two lists.
// The fallback to the row number must match the default id set there.
std::string row_id(const BatchHeader& h, const std::vector<std::string>& fields, std::size_t row) {
    for (std::size_t i = 0; i < h.columns.size() && i < fields.size(); ++i)
        if (h.columns[i] == "id" && !fields[i].empty()) return fields[i];
    return std::to_string(row);
}

bool read_batch_line(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    bool any = false;
    for (;;) {
        // Reading from the buffer directly bypasses the stream's own state handling, so the end of
        // input has to be flagged by hand below.
        const int ch = buf->sbumpc();
        if (ch == std::char_traits<char>::eof()) {
            // A last line without a newline still counts as a line; the flags are set by the next
            // call, which finds nothing. An empty line returns true with an empty string.
            if (!any) in.setstate(std::ios::eofbit | std::ios::failbit);
            return any;
        }
        any = true;
        if (ch == '\n') return true;
        // Keeps at most one byte over the limit and drops the rest, so memory stays bounded
        // however long the line is. That extra byte is what lets split_csv_line see that the line
        // was too long.
        if (line.size() <= kMaxBatchLineBytes) line.push_back(static_cast<char>(ch));
    }
}

std::vector<std::string> split_csv_line(const std::string& line) {
    if (line.size() > kMaxBatchLineBytes)
        throw InputError("", "a line is at most " + std::to_string(kMaxBatchLineBytes) +
                                 " bytes; this one is longer");
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool closed = false;  // the field's closing quote is behind
    // A quote opens a field or is doubled inside one: a quote amid a plain
    // field or text after a closing one reads two ways (a"b" is ab here and
    // a"b" in a spreadsheet), so it is refused.
    const auto stray_quote = [&fields] {
        return InputError("", "a quote inside field " + std::to_string(fields.size() + 1) +
                                  " (quote the whole field, with \"\" for a quote inside it)");
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (field.size() >= kMaxBatchFieldBytes)
            throw InputError("", "field " + std::to_string(fields.size() + 1) + " is longer than " +
                                     std::to_string(kMaxBatchFieldBytes) +
                                     " bytes (a batch cell is a word, a number or an id)");
        if (quoted) {
            // The doubled quote must be tested before the closing one: "a""b" in quotes yields
            // a"b, whereas the other order would close the field at its first inner quote.
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
                closed = true;
            } else {
                field += ch;
            }
        } else if (ch == ',') {
            fields.push_back(trim(field));
            field.clear();
            closed = false;
        } else if (ch == '"') {
            // Blanks before an opening quote are allowed; they stay in the field until trim
            // removes them.
            if (closed || !trim(field).empty()) throw stray_quote();
            quoted = true;
        } else if (closed && ch != ' ' && ch != '\t' && ch != '\r') {
            throw stray_quote();
        } else if (ch != '\r') {
            field += ch;
        }
    }
    if (quoted)
        throw InputError("", "unterminated quote in field " + std::to_string(fields.size() + 1) +
                                 " (a quoted field ends on its own line: quotes do not span "
                                 "lines)");
    // The last field has no comma after it, so it is added here. A trailing comma therefore gives
    // one more, empty field, and an empty line gives a single empty field.
    fields.push_back(trim(field));
    return fields;
}

BatchHeader parse_batch_header(const std::string& text) {
    // A byte-order mark, as spreadsheet programs write, is not part of the first name.
    const std::string line = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
    BatchHeader h;
    try {
        h.columns = split_csv_line(line);
    } catch (const InputError& e) {
        throw InputError("header", e.what());
    }
    static const char* const kNamed[] = {"id",      "age_months", "client_type", "transducer",
                                         "style",   "circuit",    "channels",    "vent",
                                         "program", "binaural",   "format",      "ear"};
    const auto column = [&](std::size_t i) {
        return "column " + std::to_string(i + 1) + " \"" + visible(h.columns[i]) + "\"";
    };
    bool has_age = false, has_threshold = false;
    std::unordered_map<std::string, std::size_t> names;    // column name -> index
    std::unordered_map<unsigned, std::size_t> quantities;  // threshold or UCL at f -> index
    for (std::size_t i = 0; i < h.columns.size(); ++i) {
        const std::string& c = h.columns[i];
        const bool named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const char* n) { return c == n; }) != std::end(kNamed);
        // An empty name matches nothing either, so a header ending in a comma is refused here.
        if (!named && !frequency_of(c, "hl_") && !frequency_of(c, "ucl_"))
            throw InputError("header, column " + std::to_string(i + 1),
                             "unknown column \"" + visible(c) + "\" (see docs/batch-format.md)");
        // Each column once, each quantity once: looked up, so the check takes
        // time in proportion to the columns.
        const auto same = names.emplace(c, i);
        if (!same.second)
            throw InputError("header", column(same.first->second) + " and " + column(i) +
                                           " are the same column");
        for (const char* prefix : {"hl_", "ucl_"}) {
            const unsigned f = frequency_of(c, prefix);
            if (f == 0) continue;
            // Frequencies stay below 0x10000, so the offset keeps the two kinds apart: hl_500 has
            // key 500 and ucl_500 has 66036. This catches what the name check can't, such as
            // hl_500 beside hl_0500, which both read as 500.
            const auto other = quantities.emplace((prefix[0] == 'h' ? 0u : 0x10000u) + f, i);
            if (!other.second)
                throw InputError("header", column(other.first->second) + " and " + column(i) +
                                               " both give " +
                                               (prefix[0] == 'h' ? "the threshold" : "the UCL") +
                                               " at " + std::to_string(f) + " Hz");
        }
        has_age = has_age || c == "age_months";
        has_threshold = has_threshold || frequency_of(c, "hl_");
    }
    if (!has_age) throw InputError("header", "missing the column \"age_months\"");
    if (!has_threshold) throw InputError("header", "no threshold column (hl_250, hl_500, ...)");
    return h;
}

Client client_from_row(const BatchHeader& h, const std::vector<std::string>& fields,
                       std::size_t row) {
    const std::string at = "row " + std::to_string(row);
    // Cells are matched to columns by index alone, so this check must come before the loop, which
    // reads h.columns at each field's index.
    if (fields.size() != h.columns.size())
        throw InputError(at, "expected " + std::to_string(h.columns.size()) + " fields, got " +
                                 std::to_string(fields.size()));
    Client c;
    c.id = std::to_string(row);
    // Remembered rather than settled at once, since the default depends on the age and the age
    // column may come after this one.
    bool client_type_given = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& col = h.columns[i];
        const std::string& v = fields[i];
        const std::string where = at + ", column " + col;
        // As split_csv_line caps it, for cells that come from elsewhere (a data frame).
        if (v.size() > kMaxBatchFieldBytes)
            throw InputError(where, "longer than " + std::to_string(kMaxBatchFieldBytes) +
                                        " bytes (a batch cell is a word, a number or an id)");
        if (v.empty()) {
            if (col == "age_months") throw InputError(where, "empty, but the age is required");
            continue;  // defaults; an empty threshold cell is not measured
        }
        if (col == "id")
            c.id = v;
        else if (col == "age_months")
            c.age_months = static_cast<unsigned>(integer_cell(v, where, 1, 65535));
        else if (col == "client_type") {
            c.client_type = client_types().value_of(v, where);
            client_type_given = true;
        } else if (col == "transducer")
            c.transducer = transducers().value_of(v, where);
        else if (col == "style")
            c.style = styles().value_of(v, where);
        else if (col == "circuit")
            c.circuit = circuits().value_of(v, where);
        else if (col == "channels")
            c.channel_count = static_cast<int>(integer_cell(v, where, 1, 17));
        else if (col == "vent") {
            c.vent = vents().value_of(v, where);
            // A single cell has no room for the levels such a vent needs.
            if (vent_takes_levels(c.vent))
                throw InputError(where, "custom and open vents need levels: use a client file");
        } else if (col == "program")
            c.program = programs().value_of(v, where);
        else if (col == "binaural") {
            if (v != "yes" && v != "no" && v != "true" && v != "false")
                throw InputError(where, "expected yes or no, got \"" + visible(v) + "\"");
            c.binaural = v == "yes" || v == "true";
        } else if (col == "format")
            c.format = formats().value_of(v, where);
        else if (col == "ear")
            continue;  // the row's session: Session_Grouper reads it
        else if (unsigned f = frequency_of(col, "hl_"))
            c.thresholds.push_back({static_cast<unsigned short>(f), level_cell(v, where)});
        else if (unsigned f = frequency_of(col, "ucl_"))
            c.ucl.push_back({static_cast<unsigned short>(f), level_cell(v, where)});
    }
    // The header guarantees a threshold column, but every such cell in this row may have been
    // empty.
    if (c.thresholds.empty()) throw InputError(at, "no threshold given");
    if (!client_type_given) c.client_type = default_client_type(c.age_months);
    c.unit = default_unit(c.transducer);
    // Runs last so that it sees the defaults filled in above. The function passed in turns the
    // field at fault into a place in the row; fields without a case of their own are reported with
    // the row alone.
    check_client(c, [&at](Field f, std::size_t) {
        return at + (f == Field::AGE          ? ", column age_months"
                     : f == Field::THRESHOLDS ? ", thresholds"
                     : f == Field::UCL        ? ", UCL columns"
                     : f == Field::ID         ? ", column id"
                                              : "");
    });
    return c;
}

}  // namespace kelvra_client
