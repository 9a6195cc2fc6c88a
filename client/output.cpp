/*
 * Writes a finished Fit as text in four forms: a fixed-width table to read, a JSON document, tidy
 * CSV with one row per level, and wide CSV with one column per grid frequency. The table rounds
 * its numbers, while both CSV forms take the shortest text that reads back as the same double.
 * Both CSV forms also use the fact that signals often repeat a quantity: tidy rows reuse the text
 * already formatted, wide rows merge into one, and both rely on the bitwise comparison in
 * same_levels. Headers have functions of their own, so a caller writes one before the rows of the
 * first fit.
 */
#include "output.h"

#include <tarvik/kelvra.h>
#include <tarvik/levels.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

#include "level_append.h"
#include "units.h"
#include "verification.h"
#include "vocabulary.h"

namespace kelvra_client {
namespace {

using nlohmann::json;

json levels_json(const Quantity& q) {
    // Starts as an explicit array, so that a quantity without levels is written as [] and not as
    // null.
    json levels = json::array();
    for (const auto& e : q.levels)
        levels.push_back({{"frequency", e.frequency}, {"level", e.level}});
    return {{"unit", q.unit}, {"levels", levels}};
}

// One table cell: the first level at `f` to one decimal, so 62.34 shows as "62.3". A null quantity
// and a frequency it lacks both give "-", which lets callers pass the result of find_quantity
// unchecked.
std::string cell(const Quantity* q, unsigned short f) {
    if (q != nullptr) {
        for (const auto& e : q->levels) {
            if (e.frequency == f) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.1f", e.level);
                return buf;
            }
        }
    }
    return "-";
}

// The "frequency,level,unit" ends of a quantity's CSV rows, each with its
// newline, and where each ends in `text`.
struct Row_Ends {
    std::string text;
    // Offsets just past each row's newline; a row starts where the one before it ends, the first
    // at 0. "250,20,dB\n500,25,dB\n" has the ends 10 and 20.
    std::vector<std::size_t> ends;
};

void format_row_ends(const Quantity& q, Row_Ends* r) {
    const std::string unit = csv_field(q.unit);
    char frequency[8];
    // The caller may hand in a buffer that still holds another quantity's rows, so both members
    // are emptied together.
    r->text.clear();
    r->ends.clear();
    for (const auto& e : q.levels) {
        // to_chars writes no terminating NUL, so the text is appended up to the pointer it
        // returns.
        r->text.append(frequency,
                       std::to_chars(frequency, frequency + sizeof frequency, e.frequency).ptr);
        r->text += ',';
        append_level_text(r->text, e.level);
        r->text += ',';
        r->text += unit;
        r->text += '\n';
        r->ends.push_back(r->text.size());
    }
}

// The CSV rows of one quantity, appended to `out`.
void append_rows(std::string& out, const std::string& id, const std::string& name,
                 const Row_Ends& r) {
    // `id` and `name` go out as they are: the caller has passed them through csv_field already.
    // `begin` follows the previous row's end, so `r` can be written again under another name
    // without formatting a number.
    std::size_t begin = 0;
    for (std::size_t end : r.ends) {
        out += id;
        out += ',';
        out += name;
        out += ',';
        out.append(r.text, begin, end - begin);
        begin = end;
    }
}

// Same unit and the very same levels, bit for bit.
bool same_levels(const Quantity& a, const Quantity& b) {
    if (a.unit != b.unit || a.levels.size() != b.levels.size()) return false;
    for (std::size_t i = 0; i < a.levels.size(); ++i) {
        // Comparing with == would take 0.0 and -0.0 for equal although their texts differ ("0" and
        // "-0"), and would never match a NaN with itself. Equal bits mean equal text, which is
        // what reusing or merging rows needs.
        if (a.levels[i].frequency != b.levels[i].frequency ||
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
            std::memcmp(&a.levels[i].level, &b.levels[i].level, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

// A value row: the frequency where it was found, 0 for a value of no
// frequency (the column stays a column of integers).
void append_value(std::string& out, const std::string& id, const std::string& name,
                  const Value& v) {
    out += id;
    out += ',';
    out += name;
    out += ',';
    out += std::to_string(v.frequency);
    out += ',';
    append_level_text(out, v.value);
    out += ',';
    out += csv_field(v.unit);
    out += '\n';
}

// The column of a grid frequency in the wide layout; throws off the grid.
constexpr int kMaxWideColumns = 32;
int wide_column(unsigned short frequency) {
    // A level off the grid throws instead of being dropped from the row unnoticed. The second
    // bound keeps the result a valid index into an array of kMaxWideColumns cells.
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES && i < kMaxWideColumns; ++i) {
        if (Tarvik::ALL_VALID_FREQUENCIES[i] == frequency) return i;
    }
    throw std::runtime_error("a level at " + std::to_string(frequency) +
                             " Hz, which the wide layout has no column for");
}

// "unit,value" and the frequency cells of a quantity's wide row (the value
// cell empty), with its newline.
void format_wide_tail(const Quantity& q, std::string* tail) {
    // Pointers into q.levels by column; null marks a frequency without a level. The levels may
    // therefore come in any order.
    const Tarvik::element* cells[kMaxWideColumns] = {};
    for (const auto& e : q.levels) {
        const int c = wide_column(e.frequency);
        // A wide row has one cell per frequency, so a second level there would silently replace
        // the first.
        if (cells[c] != nullptr)
            throw std::runtime_error(q.name + " has two levels at " + std::to_string(e.frequency) +
                                     " Hz");
        cells[c] = &e;
    }
    // Reached only when every level has its column, so a throw above leaves the old text of `tail`
    // and lets no partial row out.
    tail->clear();
    *tail += csv_field(q.unit);
    *tail += ',';  // no value
    // Every column gets its comma, with or without a level, to stay in line with the header. On a
    // grid of three frequencies, a single level of 40 dB at the second gives "dB,,,40,".
    for (int c = 0; c < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++c) {
        *tail += ',';
        if (cells[c] != nullptr) append_level_text(*tail, cells[c]->level);
    }
    *tail += '\n';
}

// `head` is the quoted client, quantity and signal cells with their last comma. A value without a
// frequency goes in the value column; one found at a frequency goes in that frequency's column and
// leaves the value column empty.
void append_wide_value(std::string& out, const std::string& head, const Value& v) {
    // Looked up before anything is appended, so that a frequency off the grid throws without
    // leaving half a row in `out`. The -1 matches no column in the loop below.
    const int at = v.frequency == 0 ? -1 : wide_column(v.frequency);
    out += head;
    out += csv_field(v.unit);
    out += ',';
    if (at < 0) append_level_text(out, v.value);
    for (int c = 0; c < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++c) {
        out += ',';
        if (c == at) append_level_text(out, v.value);
    }
    out += '\n';
}

// The quantity of signal `s` at `i` when it is `q`'s, with the same levels
// bit for bit and a label that can be joined; null otherwise.
const Quantity* same_quantity_of(const SignalFit& s, std::size_t i, const Quantity& q) {
    // Quantities are compared at the same position only. If two signals list them in different
    // places, the names differ and each keeps its own row, which costs a row but loses nothing.
    if (i >= s.quantities.size() || s.label.find(';') != std::string::npos) return nullptr;
    const Quantity& other = s.quantities[i];
    return other.name == q.name && same_levels(other, q) ? &other : nullptr;
}

// True when an earlier signal gives the quantity of signal `j` at `i` with
// the same levels, so its wide row holds this signal already.
bool taken_by_earlier(const Fit& fit, std::size_t j, std::size_t i) {
    const Quantity& q = fit.signals[j].quantities[i];
    // The label of signal `j` is not tested here; the caller asks only when it can be joined.
    // Equality of bits carries over from signal to signal, so the first match is the one whose row
    // names all the others.
    for (std::size_t k = 0; k < j; ++k) {
        if (same_quantity_of(fit.signals[k], i, q) != nullptr) return true;
    }
    return false;
}

// A count as an integer, a value found at a frequency with it, else the number.
json value_json(const Value& v) {
    // The unit is tested first, so a count stays a plain integer (7, not 7.0) whatever its
    // frequency field holds.
    if (v.unit == "bands") return static_cast<long long>(v.value);
    if (v.frequency != 0) return {{"frequency", v.frequency}, {"level", v.value}};
    return v.value;
}

std::string fixed(double value, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// Under the targets table: the SII of every speech signal, and for measured
// responses the deviation by frequency and its summary.
void write_verification(std::ostream& out, const Fit& fit) {
    char buf[96];
    // Both flags are found before any output, so that a section without data prints no heading
    // either.
    bool any_sii = false, any_measured = false;
    for (const SignalFit& s : fit.signals) {
        any_sii = any_sii || find_value(s.values, "sii_unaided") != nullptr;
        any_measured = any_measured || find_quantity(s.quantities, "deviation") != nullptr;
    }
    if (any_sii) {
        out << "\nSpeech Intelligibility Index (ANSI S3.5-1997, average speech, in quiet):\n";
        std::snprintf(buf, sizeof buf, "%24s %9s %9s %9s\n", "signal", "unaided", "aided",
                      "measured");
        out << buf;
        for (const SignalFit& s : fit.signals) {
            const Value* u = find_value(s.values, "sii_unaided");
            if (u == nullptr) continue;
            const Value* a = find_value(s.values, "sii_aided");
            const Value* m = find_value(s.values, "sii_measured");
            // The strings that fixed() returns live until the end of this whole statement, so
            // their c_str() pointers hold for the call. Storing such a pointer in a variable first
            // would leave it dangling.
            std::snprintf(buf, sizeof buf, "%24s %9s %9s %9s\n", s.label.c_str(),
                          fixed(u->value, 3).c_str(), a ? fixed(a->value, 3).c_str() : "-",
                          m ? fixed(m->value, 3).c_str() : "-");
            out << buf;
        }
        out << "Unaided: the signal's sound-field spectrum; aided: raised by the insertion-gain "
               "targets.\nThresholds: the ear-canal thresholds less the open-ear gain and the "
               "normal threshold in\nthe sound field, interpolated against log frequency"
            << "; binaural fittings 1.7 dB lower.\n";
    }
    if (!any_measured) return;
    std::vector<const SignalFit*> measured;
    // The sorted union over all measured signals: a frequency that only one of them has still gets
    // a row, with "-" for the others.
    std::set<unsigned short> frequencies;
    for (const SignalFit& s : fit.signals) {
        const Quantity* d = find_quantity(s.quantities, "deviation");
        if (d == nullptr) continue;
        measured.push_back(&s);
        for (const auto& e : d->levels) frequencies.insert(e.frequency);
    }
    out << "\nMeasured minus target ("
        << report_unit_label("deviation", Tarvik::FORMAT_REAL_EAR_SPL) << "):\n";
    std::snprintf(buf, sizeof buf, "%8s", "Hz");
    out << buf;
    for (const SignalFit* s : measured) {
        std::snprintf(buf, sizeof buf, " %15s", s->label.c_str());
        out << buf;
    }
    out << '\n';
    for (unsigned short f : frequencies) {
        std::snprintf(buf, sizeof buf, "%8u", f);
        out << buf;
        for (const SignalFit* s : measured) {
            std::snprintf(buf, sizeof buf, " %15s",
                          cell(find_quantity(s->quantities, "deviation"), f).c_str());
            out << buf;
        }
        out << '\n';
    }
    out << "Over " << kDeviationLow << "-" << kDeviationHigh << " Hz:\n";
    for (const SignalFit* s : measured) {
        const Value* rms = find_value(s->values, "deviation_rms");
        const Value* largest = find_value(s->values, "deviation_largest");
        const Value* within = find_value(s->values, "deviation_within_5db");
        const Value* bands = find_value(s->values, "deviation_bands");
        out << "  " << s->label << ": ";
        // The summary line needs all four values; if one is absent, the signal still gets its
        // line, but without numbers.
        if (rms == nullptr || largest == nullptr || within == nullptr || bands == nullptr) {
            out << "no measured band\n";
            continue;
        }
        out << "RMS " << fixed(rms->value, 1) << " dB, largest " << fixed(largest->value, 1)
            << " dB at " << largest->frequency << " Hz, " << static_cast<long long>(within->value)
            << " of " << static_cast<long long>(bands->value) << " bands within 5 dB\n";
    }
}

}  // namespace

// Text is quoted only when it holds a comma, a quote or a line break, and quotes inside are
// doubled: 5" tube, left becomes "5"" tube, left". Apply it once, to the complete cell, since a
// second pass would quote the quotes.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

std::string level_text(double level) {
    char buf[40];
    // 0.5 reads back at once and gives "0.5"; a third needs 16 digits. 17 digits are enough for
    // any finite double, and a NaN, which equals nothing, runs to the end and keeps the last text.
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, level);
        if (std::strtod(buf, nullptr) == level) break;
    }
    return buf;
}

void write_table(std::ostream& out, const Fit& fit) {
    out << "Client " << fit.id << " (targets as " << fit.format << ")\n\n";
    struct Column {
        std::string title;
        const Quantity* q;
    };
    // A report that was not chosen leaves a null quantity: its column stays, filled with "-".
    std::vector<Column> columns{{"Thr SPL", find_quantity(fit.assessment, "threshold")},
                                {"UCL SPL", find_quantity(fit.assessment, "ucl_spl")}};
    const SignalFit* reference = reference_signal(fit);
    for (const SignalFit& s : fit.signals)
        columns.push_back({s.label, find_quantity(s.quantities, "targets")});
    if (reference != nullptr) {
        columns.push_back({"BOLT", find_quantity(reference->quantities, "bolt")});
        columns.push_back({"CT", find_quantity(reference->quantities, "compression_threshold")});
        columns.push_back({"ET", find_quantity(reference->quantities, "expansion_threshold")});
        columns.push_back({"CR", find_quantity(reference->quantities, "compression_ratio")});
    }
    std::set<unsigned short> frequencies;
    for (const Column& c : columns) {
        if (c.q == nullptr) continue;
        for (const auto& e : c.q->levels) frequencies.insert(e.frequency);
    }
    // Without a single level, the whole grid is listed, so the table still has its rows, all "-".
    if (frequencies.empty()) {
        for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i)
            frequencies.insert(Tarvik::ALL_VALID_FREQUENCIES[i]);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8s", "Hz");
    out << buf;
    for (const Column& c : columns) {
        std::snprintf(buf, sizeof buf, " %15s", c.title.c_str());
        out << buf;
    }
    out << '\n';
    for (unsigned short f : frequencies) {
        std::snprintf(buf, sizeof buf, "%8u", f);
        out << buf;
        for (const Column& c : columns) {
            std::snprintf(buf, sizeof buf, " %15s", cell(c.q, f).c_str());
            out << buf;
        }
        out << '\n';
    }
    // A format word that the vocabulary does not know gets the unit labels of real-ear SPL instead
    // of an error.
    const int format = formats().find(fit.format).value_or(Tarvik::FORMAT_REAL_EAR_SPL);
    out << "\nThr SPL and UCL SPL: threshold and UCL in ear-canal "
        << report_unit_label("threshold", format) << "; targets in "
        << report_unit_label("targets", format) << "; BOLT, CT, ET in "
        << report_unit_label("bolt", format);
    if (reference != nullptr) out << " (for " << reference->label << ")";
    out << "; CR compression ratio.\n";
    write_verification(out, fit);
}

json fit_to_json(const Fit& fit) {
    json doc;
    doc["id"] = fit.id;
    doc["format"] = fit.format;
    // An explicit object, so that a fit without assessment reports writes {} and not null. Objects
    // of this JSON type sort their keys, so the catalogue order of the reports does not survive
    // here.
    json assessment = json::object();
    for (const Quantity& q : fit.assessment) assessment[q.name] = levels_json(q);
    doc["assessment"] = assessment;
    json signals = json::array();
    for (const SignalFit& s : fit.signals) {
        json reports = json::object();
        for (const Quantity& q : s.quantities) reports[q.name] = levels_json(q);
        json signal = {{"signal", s.label}, {"reports", reports}};
        // Values stand beside "signal" and "reports" in the same object, so a value with either
        // name would overwrite that member.
        for (const Value& v : s.values) signal[v.name] = value_json(v);
        signals.push_back(std::move(signal));
    }
    doc["signals"] = signals;
    if (!fit.warnings.empty()) doc["warnings"] = fit.warnings;
    return doc;
}

const SignalFit* reference_signal(const Fit& fit) {
    // The middle signal: the second of three, the third of four. The pointer leads into `fit` and
    // is good only while that lives.
    return fit.signals.empty() ? nullptr : &fit.signals[fit.signals.size() / 2];
}

void write_csv_header(std::ostream& out) { out << "client,quantity,frequency,level,unit\n"; }

void append_csv_rows(std::string& out, const Fit& fit) {
    const std::string id = csv_field(fit.id);
    Row_Ends rows;
    for (const Quantity& q : fit.assessment) {
        format_row_ends(q, &rows);
        append_rows(out, id, csv_field(q.name), rows);
    }
    // A quantity that the signal before gave with the same levels (BOLT,
    // thresholds and ratios are the same for every signal) has the same
    // row ends: they are formatted once.
    std::vector<Row_Ends> before, now;
    const SignalFit* previous = nullptr;
    for (const SignalFit& s : fit.signals) {
        now.resize(s.quantities.size());
        for (std::size_t i = 0; i < s.quantities.size(); ++i) {
            const Quantity& q = s.quantities[i];
            // before[i] holds the text of previous->quantities[i], so the size test guards both
            // lists. Only the signal directly before is compared, not all earlier ones.
            const bool same = previous != nullptr && i < previous->quantities.size() &&
                              previous->quantities[i].name == q.name &&
                              same_levels(previous->quantities[i], q);
            if (same) {
                // Swapping takes over the text without a copy. What lands in before[i] is stale,
                // but that entry is not read again before it is replaced.
                std::swap(now[i], before[i]);
            } else {
                format_row_ends(q, &now[i]);
            }
            append_rows(out, id, csv_field(q.name + "@" + s.label), now[i]);
        }
        // This signal's texts become the ones to compare with next; the old buffers in `now` are
        // swapped out or cleared before use.
        std::swap(before, now);
        previous = &s;
        for (const Value& v : s.values) append_value(out, id, csv_field(v.name + "@" + s.label), v);
    }
}

void write_wide_csv_header(std::ostream& out) {
    out << "client,quantity,signal,unit,value";
    for (int c = 0; c < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++c)
        out << ',' << Tarvik::ALL_VALID_FREQUENCIES[c];
    out << '\n';
}

void append_wide_csv_rows(std::string& out, const Fit& fit) {
    const std::string id = csv_field(fit.id) + ",";
    std::string tail;
    for (const Quantity& q : fit.assessment) {
        if (q.levels.empty()) continue;  // as in the tidy rows: nothing to write
        format_wide_tail(q, &tail);
        out += id;
        out += csv_field(q.name);
        // Closes the quantity cell and leaves the signal cell empty, as an assessment belongs to
        // no signal.
        out += ",,";
        out += tail;
    }
    // A quantity that several signals give with the very same levels (the
    // thresholds, ratios and BOLT mostly do) is one row, in the first such
    // signal's place, its signal cell naming them all, separated by ';'.
    // Labels holding a ';' of their own keep a row each.
    const std::size_t n = fit.signals.size();
    std::string signals;
    for (std::size_t j = 0; j < n; ++j) {
        const SignalFit& s = fit.signals[j];
        const bool joinable = s.label.find(';') == std::string::npos;
        for (std::size_t i = 0; i < s.quantities.size(); ++i) {
            const Quantity& q = s.quantities[i];
            if (q.levels.empty()) continue;
            // If signals A and C share a quantity and B differs, A's row is named "A;C", B has its
            // own, and C is skipped here.
            if (joinable && taken_by_earlier(fit, j, i)) continue;
            signals = s.label;
            for (std::size_t k = j + 1; joinable && k < n; ++k) {
                const Quantity* other = same_quantity_of(fit.signals[k], i, q);
                if (other != nullptr) {
                    signals += ';';
                    signals += fit.signals[k].label;
                }
            }
            format_wide_tail(q, &tail);
            out += id;
            out += csv_field(q.name);
            out += ',';
            // Quoted after joining, so that a label with a comma puts the whole list in one quoted
            // cell.
            out += csv_field(signals);
            out += ',';
            out += tail;
        }
        const std::string signal = csv_field(s.label) + ",";
        for (const Value& v : s.values)
            append_wide_value(out, id + csv_field(v.name) + "," + signal, v);
    }
}

void write_csv_rows(std::ostream& out, const Fit& fit) {
    // The rows of the fit are gathered first and reach the stream in one write.
    std::string rows;
    append_csv_rows(rows, fit);
    out << rows;
}

}  // namespace kelvra_client
