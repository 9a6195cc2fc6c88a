/*
 * Copies the observable state of containers into plain values and compares those copies bit for
 * bit. The snap functions build single entries, and same matches two snapshots by position, while
 * find_snap and differences match by label. fitting_reports runs the report methods of a fitting
 * object in one fixed order, so two snapshots taken with the same flag line up index by index.
 * targets_and_reports first makes the call that computes targets, then collects the reports on the
 * same object.
 */
#include "snapshot.h"

#include <cstdio>
#include <cstring>

#include "clients.h"

namespace kelvra_reliability {

using Tarvik::DataContainer;

namespace {

// Comparing bytes rather than using == makes a NaN equal to a NaN with the same bits, and keeps
// 0.0 and -0.0 apart.
bool bits_equal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<std::pair<unsigned short, double>> elements_of(const Tarvik::Container& c) {
    std::vector<std::pair<unsigned short, double>> out;
    for (int i = 0; i < c.size(); ++i) out.emplace_back(c[i].frequency, c[i].level);
    return out;
}

}  // namespace

Snap snap(const std::string& label, const Tarvik::Container& c) {
    return Snap{label, -1, c.overall_level(), elements_of(c)};
}

Snap snap(const std::string& label, const DataContainer& c) {
    return Snap{label, static_cast<int>(c.get_unit()), c.overall_level(), elements_of(c)};
}

// The number is stored as the overall level and elements stays empty. The flag set last is what
// tells such an answer from a container that lost its levels.
Snap snap_value(const std::string& label, double value) { return Snap{label, -1, value, {}, true}; }

bool same(const Snapshot& a, const Snapshot& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Snap& x = a[i];
        const Snap& y = b[i];
        // The element counts are compared here so that the loop below can index both lists by the
        // size of x.
        if (x.label != y.label || x.unit != y.unit || !bits_equal(x.overall, y.overall) ||
            x.elements.size() != y.elements.size()) {
            return false;
        }
        for (std::size_t j = 0; j < x.elements.size(); ++j) {
            if (x.elements[j].first != y.elements[j].first ||
                !bits_equal(x.elements[j].second, y.elements[j].second)) {
                return false;
            }
        }
    }
    return true;
}

// The first match wins. The pointer refers into s, so it is good only while that snapshot lives
// and is not changed.
const Snap* find_snap(const Snapshot& s, const std::string& label) {
    for (const Snap& x : s) {
        if (x.label == label) return &x;
    }
    return nullptr;
}

std::string to_text(const Snapshot& s) {
    std::string out;
    char buffer[64];
    for (const Snap& x : s) {
        // %a writes a finite level exactly, in hexadecimal, so two levels that differ only in the
        // last bit also read differently in a failure message. The label is appended outside the
        // buffer, so its length is not limited by it.
        std::snprintf(buffer, sizeof buffer, " [unit %d overall %a]", x.unit, x.overall);
        out += x.label + buffer;
        for (const auto& e : x.elements) {
            std::snprintf(buffer, sizeof buffer, " %u:%a", e.first, e.second);
            out += buffer;
        }
        out += '\n';
    }
    return out;
}

// Walks only the entries of a: a label found only in b is not listed, and one found only in a is
// shown as wanting nothing.
std::string differences(const Snapshot& a, const Snapshot& b) {
    std::string out;
    for (const Snap& x : a) {
        const Snap* y = nullptr;
        for (const Snap& candidate : b) {
            if (candidate.label == x.label) y = &candidate;
        }
        if (y != nullptr && same({x}, {*y})) continue;
        out += "  got  " + to_text({x});
        out += y != nullptr ? "  want " + to_text({*y}) : "  want nothing\n";
    }
    return out;
}

Snapshot fitting_reports(Tarvik::Kelvra& k, bool result_only) {
    Snapshot s;
    auto one = [&](const char* label, void (Tarvik::Kelvra::*report)(DataContainer*) const) {
        DataContainer out(DataContainer::HL);
        (k.*report)(&out);
        s.push_back(snap(label, out));
    };
    one("2cc_threshold", &Tarvik::Kelvra::report_2cc_threshold);
    one("2cc_ucl", &Tarvik::Kelvra::report_2cc_ucl);
    one("adult_equivalent_hl", &Tarvik::Kelvra::report_adult_equivalent_hl);
    one("assessment_transform", &Tarvik::Kelvra::report_assessment_transform);
    one("bolt", &Tarvik::Kelvra::report_bolt);
    one("compression_ratio", &Tarvik::Kelvra::report_compression_ratio);
    one("compression_threshold_output", &Tarvik::Kelvra::report_compression_threshold_output);
    one("expansion_threshold_output", &Tarvik::Kelvra::report_expansion_threshold_output);
    one("raw_compression_ratio", &Tarvik::Kelvra::report_raw_compression_ratio);
    one("recd", &Tarvik::Kelvra::report_recd);
    one("ucl", &Tarvik::Kelvra::report_ucl);
    auto per_channel = [&](const char* label,
                           void (Tarvik::Kelvra::*report)(DataContainer*, bool) const) {
        // The suffix keeps the two runs apart for lookups by label, for example "input_bolt" and
        // "input_bolt/channel".
        for (bool channel : {false, true}) {
            DataContainer out(DataContainer::HL);
            (k.*report)(&out, channel);
            s.push_back(snap(std::string(label) + (channel ? "/channel" : ""), out));
        }
    };
    per_channel("compression_threshold", &Tarvik::Kelvra::report_compression_threshold);
    per_channel("expansion_threshold", &Tarvik::Kelvra::report_expansion_threshold);
    per_channel("input_bolt", &Tarvik::Kelvra::report_input_bolt);
    auto two = [&](const char* label,
                   void (Tarvik::Kelvra::*report)(DataContainer*, DataContainer*) const) {
        DataContainer a(DataContainer::HL), b(DataContainer::HL);
        (k.*report)(&a, &b);
        s.push_back(snap(std::string(label) + "/1", a));
        s.push_back(snap(std::string(label) + "/2", b));
    };
    two("assessment_data", &Tarvik::Kelvra::report_assessment_data);
    two("input_signal", &Tarvik::Kelvra::report_input_signal);
    two("normal_hearing", &Tarvik::Kelvra::report_normal_hearing);
    two("tereo", &Tarvik::Kelvra::report_tereo);
    {
        DataContainer out[9];
        k.report_hearing_aid_data(&out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6],
                                  &out[7], &out[8]);
        for (int i = 0; i < 9; ++i)
            s.push_back(snap("hearing_aid_data/" + std::to_string(i), out[i]));
    }
    // Up to here there are 34 entries: 11 single reports, 3 run twice, 4 with two outputs and 9
    // hearing aid outputs. The loops below add 3 and 12, making 49.
    if (result_only) return s;
    for (int style : {0, 2, 4}) {
        DataContainer out(DataContainer::NONE);
        k.report_mic_location_effect(&out, static_cast<Tarvik::Hearing_Aid_Style>(style));
        s.push_back(snap("mic_location_effect/" + std::to_string(style), out));
    }
    for (int type = 0; type < 4; ++type) {
        for (int procedure : {0, 4, 7}) {
            DataContainer out;
            k.report_predicted_transform(
                &out, static_cast<Tarvik::Acoustic_Transform_Type>(type),
                static_cast<Tarvik::Acoustic_Transform_Procedures>(procedure));
            s.push_back(snap(
                "predicted_transform/" + std::to_string(type) + "/" + std::to_string(procedure),
                out));
        }
    }
    return s;
}

bool well_formed(const Tarvik::Container& c) {
    for (int i = 1; i < c.size(); ++i) {
        // Equal neighbours fail too, so a duplicate frequency is not well formed. Empty and
        // one-element containers pass, as the loop never runs.
        if (!(c[i - 1].frequency < c[i].frequency)) return false;
    }
    return true;
}

Snapshot targets_and_reports(Tarvik::Kelvra& k, const Targets_Call& call) {
    Tarvik::DataContainer targets;
    call.run(k, &targets);
    // The targets entry goes first, and callers rely on finding it with front().
    Snapshot s{snap("targets", targets)};
    Snapshot reports = fitting_reports(k);
    s.insert(s.end(), reports.begin(), reports.end());
    return s;
}

}  // namespace kelvra_reliability
