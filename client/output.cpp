#include "output.h"

#include <tarvik/levels.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "level_append.h"

namespace kelvra_client {
namespace {

using nlohmann::json;

json levels_json(const Quantity& q) {
    json levels = json::array();
    for (const auto& e : q.levels)
        levels.push_back({{"frequency", e.frequency}, {"level", e.level}});
    return {{"unit", q.unit}, {"levels", levels}};
}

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

// The CSV rows of one quantity, appended to `out`.
void append_quantity(std::string& out, const std::string& id, const std::string& name,
                     const Quantity& q) {
    const std::string unit = csv_field(q.unit);
    char frequency[8];
    for (const auto& e : q.levels) {
        out += id;
        out += ',';
        out += name;
        out += ',';
        out.append(frequency,
                   std::to_chars(frequency, frequency + sizeof frequency, e.frequency).ptr);
        out += ',';
        append_level_text(out, e.level);
        out += ',';
        out += unit;
        out += '\n';
    }
}

}  // namespace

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
    out << "\nThr SPL and UCL SPL: threshold and UCL in ear-canal dB SPL; targets in "
        << (reference && find_quantity(reference->quantities, "targets")
                ? find_quantity(reference->quantities, "targets")->unit
                : "dB")
        << "; BOLT, CT, ET in dB SPL";
    if (reference != nullptr) out << " (for " << reference->label << ")";
    out << "; CR compression ratio.\n";
}

json fit_to_json(const Fit& fit) {
    json doc;
    doc["id"] = fit.id;
    doc["format"] = fit.format;
    json assessment = json::object();
    for (const Quantity& q : fit.assessment) assessment[q.name] = levels_json(q);
    doc["assessment"] = assessment;
    json signals = json::array();
    for (const SignalFit& s : fit.signals) {
        json reports = json::object();
        for (const Quantity& q : s.quantities) reports[q.name] = levels_json(q);
        signals.push_back({{"signal", s.label}, {"reports", reports}});
    }
    doc["signals"] = signals;
    return doc;
}

const SignalFit* reference_signal(const Fit& fit) {
    return fit.signals.empty() ? nullptr : &fit.signals[fit.signals.size() / 2];
}

void write_csv_header(std::ostream& out) { out << "client,quantity,frequency,level,unit\n"; }

void append_csv_rows(std::string& out, const Fit& fit) {
    const std::string id = csv_field(fit.id);
    for (const Quantity& q : fit.assessment) append_quantity(out, id, csv_field(q.name), q);
    for (const SignalFit& s : fit.signals) {
        for (const Quantity& q : s.quantities)
            append_quantity(out, id, csv_field(q.name + "@" + s.label), q);
    }
}

void write_csv_rows(std::ostream& out, const Fit& fit) {
    std::string rows;
    append_csv_rows(rows, fit);
    out << rows;
}

}  // namespace kelvra_client
