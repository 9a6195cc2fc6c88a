// Runs one client through the library and collects every report it gives.
#ifndef KELVRA_CLIENT_FITTING_H
#define KELVRA_CLIENT_FITTING_H

#include <string>
#include <vector>

#include "client.h"
#include "units.h"

namespace kelvra_client {

struct Quantity {
    std::string name;  // e.g. "bolt"
    std::string unit;  // its label in the unit table (units.h): "dB SPL", "dB", "ratio", ...
    Levels levels;
    // The DataContainer::Units code the library set on the report's
    // container; -1 for levels that do not come from a library report.
    int library_unit = -1;
};

// One number of a fitting for one test signal: an SII or a summary of how
// far a measured response is from its targets.
struct Value {
    std::string name;  // e.g. "sii_aided"
    std::string unit;  // its label in the unit table: "SII", "dB", "bands"
    double value;
    unsigned short frequency = 0;  // where the value was found; 0 for none
};

// Frequencies where a signal has a band but no target, and the rule of the
// library that left them out (target_gaps.h).
struct TargetGap {
    std::string reason;
    std::vector<unsigned> frequencies;
};

// The prescription for one test signal, and the result reports read after it.
struct SignalFit {
    std::string label;
    std::vector<Quantity> quantities;  // "targets" first
    std::vector<Value> values;         // in catalogue order, after the quantities
    std::vector<TargetGap> gaps;       // whatever reports were chosen; no output of its own
    // With a compression_threshold override: where it leaves no room to
    // compress below the output limit, so that the linear rule applies.
    std::vector<unsigned> uncompressed;
};

struct Fit {
    std::string id;
    std::string format;                // verification format word
    std::vector<Quantity> assessment;  // reports that need no prescription
    std::vector<SignalFit> signals;
    // Unusual but legal input and what the library made of it (fit_warnings.h).
    std::vector<std::string> warnings;
};

// A report a fitting can read: its name, its unit, whether it is read once per test
// signal (after the targets) or once per client, and whether a batch writes
// it by default.
struct ReportInfo {
    const char* name;
    Unit unit;  // what its levels or its value are in (units.h)
    bool per_signal;
    bool main;
    bool value = false;  // one number per signal (a Value), not levels by frequency
};

// Every report, in the order a fitting reads and writes them.
const std::vector<ReportInfo>& report_catalogue();

// Which reports a fitting reads: every one, or the main quantities (threshold
// and UCL in ear-canal SPL, targets, BOLT, compression and expansion
// thresholds, compression ratio) that a batch writes by default.
enum class Reports { ALL, MAIN };

// Any set of reports of the catalogue, chosen by name.
class ReportSelection {
  public:
    ReportSelection(Reports reports);  // NOLINT: every or the main reports
    // Throws InputError("reports", ...) naming an unknown report.
    explicit ReportSelection(const std::vector<std::string>& names);
    bool wants(const char* name) const;
    // The report at that catalogue position (report_position).
    bool wants(std::size_t position) const { return wanted_[position]; }
    // How many reports are chosen.
    std::size_t count() const;

  private:
    std::vector<bool> wanted_;  // by catalogue position
};

// The catalogue position of the report of that name; throws
// std::out_of_range for a name the catalogue lacks.
std::size_t report_position(const char* name);

// Throws InputError when the library rejects a value (its message included).
// The fit holds the chosen reports in catalogue order.
Fit fit_client(const Client& client, const ReportSelection& reports = Reports::ALL);

// "" when every signal of the fitting has targets; otherwise "no targets: "
// and the likeliest reason. kelvra-fit treats such a fitting as a failure.
std::string no_targets_reason(const Fit& fit);

// The quantity of that name, or null.
const Quantity* find_quantity(const std::vector<Quantity>& list, const std::string& name);
// The value of that name, or null.
const Value* find_value(const std::vector<Value>& list, const std::string& name);

// The fit with targets in real-ear SPL (what the SPLogram draws): `fit`
// itself when the client's format is real-ear SPL, otherwise the client fitted
// again in real-ear SPL, carrying over each signal's deviation (the same in
// every format) so that measured responses can be drawn at target + deviation.
Fit real_ear_spl_fit(const Client& client, const Fit& fit);

}  // namespace kelvra_client

#endif
