// What a fitting that succeeded still leaves unusual: levels the library
// clamps, targets missing at some frequencies, inputs that play no part.
// kelvra-fit prints them on standard error and lists them in its JSON,
// Python raises them with warnings.warn, the page shows them.
#ifndef KELVRA_CLIENT_FIT_WARNINGS_H
#define KELVRA_CLIENT_FIT_WARNINGS_H

#include <string>
#include <vector>

#include "client.h"
#include "fitting.h"

namespace kelvra_client {

// The warnings of `fit`, the fitting of `client`, each one sentence naming
// the field and the frequencies; `threshold` and `ucl` are the assessment's
// levels in ear-canal SPL (read apart from the reports chosen for `fit`).
std::vector<std::string> fit_warnings(const Client& client, const Fit& fit,
                                      const Quantity& threshold, const Quantity& ucl);

}  // namespace kelvra_client

#endif
