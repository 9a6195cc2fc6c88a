// Observable state of public objects, compared bit for bit: a snapshot is a
// list of labelled level sets (unit, overall level, elements).
#ifndef KELVRA_TESTS_RELIABILITY_SNAPSHOT_H
#define KELVRA_TESTS_RELIABILITY_SNAPSHOT_H

#include <tarvik/tarvik.h>

#include <string>
#include <utility>
#include <vector>

namespace kelvra_reliability {

struct Targets_Call;

struct Snap {
    std::string label;
    int unit = -1;  // -1 for a plain Container
    double overall = 0.0;
    std::vector<std::pair<unsigned short, double>> elements;
    bool value = false;  // a single answer (snap_value), not a container
};
using Snapshot = std::vector<Snap>;

Snap snap(const std::string& label, const Tarvik::Container& c);
Snap snap(const std::string& label, const Tarvik::DataContainer& c);
// A single value (a level lookup, a size) as a one-element snap.
Snap snap_value(const std::string& label, double value);

// Bitwise equality of every label, unit, overall level and element.
bool same(const Snapshot& a, const Snapshot& b);
// The snap of `s` with that label, or null.
const Snap* find_snap(const Snapshot& s, const std::string& label);
std::string to_text(const Snapshot& s);
// The snaps of `a` that differ from those of `b` with the same label, beside
// them (for failure messages).
std::string differences(const Snapshot& a, const Snapshot& b);

// Every report of the fitting object into fresh containers, in a fixed order;
// with `result_only`, the reports that read the fitting result or the signal.
Snapshot fitting_reports(Tarvik::Kelvra& k, bool result_only = false);

// The targets of `call` on the fitting object, then every report after it.
Snapshot targets_and_reports(Tarvik::Kelvra& k, const Targets_Call& call);

// True when the elements are in strictly ascending frequency order.
bool well_formed(const Tarvik::Container& c);

}  // namespace kelvra_reliability

#endif
