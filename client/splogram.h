// The SPLogram: ear-canal dB SPL against log frequency, as a standalone SVG.
#ifndef KELVRA_CLIENT_SPLOGRAM_H
#define KELVRA_CLIENT_SPLOGRAM_H

#include <string>
#include <utility>
#include <vector>

#include "client.h"
#include "fitting.h"
#include "session.h"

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

// The SPLograms of the ears given, side by side in one SVG in the order
// given, each titled with its ear ("Right ear: <id>") and drawn in its
// clinical colours: the right ear red (threshold circles), the left blue
// (threshold crosses). Each panel is an <svg class="ear" data-ear="right">.
// The fits are in real-ear SPL (real_ear_spl_fit).
std::string ears_splogram_svg(const std::vector<std::pair<Ear, const Fit*>>& ears);

// The SPLograms of a session's fitting, right ear on the left as audiograms
// are read facing the client; ear-canal SPL whatever the format.
std::string session_splogram_svg(const Session& session, const SessionFit& fit);

}  // namespace kelvra_client

#endif
