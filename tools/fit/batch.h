// Batch fitting: one client per CSV row, fitted on all cores, written in row
// order as a tidy long table or in the wide layout.
#ifndef KELVRA_FIT_BATCH_H
#define KELVRA_FIT_BATCH_H

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "batch_rows.h"
#include "batch_sessions.h"

namespace kelvra_fit {

enum class Layout { TIDY, WIDE };

struct BatchOptions {
    unsigned threads = 0;          // 0: one per core
    bool skip_bad_rows = false;    // else stop at the first bad row
    bool all_quantities = false;   // else the main quantities only
    Layout layout = Layout::TIDY;  // one row per level, or per quantity
    bool progress = false;         // progress bar on stderr
    std::size_t input_bytes = 0;   // for the progress estimate
};

struct BatchSummary {
    std::size_t fitted = 0;
    std::size_t skipped = 0;
    bool stopped = false;      // stopped at a bad row
    bool fatal = false;        // stopped because the machine failed (memory), whatever the policy
    std::string stop_message;  // "row N: reason"
};

// Reads the whole input, writes the header and every fitted row. Bad rows are
// reported on `errors` as they are met.
BatchSummary run_batch(std::istream& in, std::ostream& out, std::ostream& errors,
                       const BatchOptions& options);

}  // namespace kelvra_fit

#endif
