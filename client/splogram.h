// The SPLogram: ear-canal dB SPL against log frequency, as a standalone SVG.
#ifndef KELVRA_CLIENT_SPLOGRAM_H
#define KELVRA_CLIENT_SPLOGRAM_H

#include <string>

#include "client.h"
#include "fitting.h"

namespace kelvra_client {

// Thresholds, UCL, the targets of every signal, measured responses as
// markers at target + deviation (for a fit in real-ear SPL, see
// real_ear_spl_fit), BOLT and the unaided speech spectrum of the reference
// signal, with axes, labels and a legend. Each curve is a <path>, each set of
// measured points a <g>, carrying data-quantity="<name>" for tools that read
// the file.
std::string splogram_svg(const Fit& fit);

// The SPLogram of a client's fitting. It shows ear-canal SPL whatever the
// client's format: a fitting in another format is fitted again in real-ear SPL
// (real_ear_spl_fit), keeping the measured responses' deviations.
std::string client_splogram_svg(const Client& client, const Fit& fit);

}  // namespace kelvra_client

#endif
