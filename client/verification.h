// Verification of one test signal's prescription: the SII of its speech
// unaided, at the targets and with the measured response, and how far the
// measured response is from the targets.
#ifndef KELVRA_CLIENT_VERIFICATION_H
#define KELVRA_CLIENT_VERIFICATION_H

#include <tarvik/kelvra.h>

#include "client.h"
#include "fitting.h"

namespace kelvra_client {

// The frequencies over which a deviation is summarised, Hz (inclusive).
constexpr unsigned short kDeviationLow = 500, kDeviationHigh = 4000;
// A band is within its target when the deviation is at most this, dB.
constexpr double kDeviationTolerance = 5.0;

// Throws InputError at "/measured/<name>" for a measured response whose name
// is the label of no signal of the client, or of two, or whose levels are
// out of the range of the format (check_measured_range).
void check_measured_signals(const Client& client);

// The measured response of the client for the signal of that label, or null.
const Measured* measured_for(const Client& client, const std::string& label);

// After the targets call of `fitting` for signal `label` (targets in the
// client's format): appends to `fit` the chosen ones of "measured" and
// "deviation" (when the client measured this signal) and the values
// "sii_unaided", "sii_aided", "sii_measured", "deviation_rms",
// "deviation_largest", "deviation_within_5db" and "deviation_bands" that
// apply. Throws InputError naming the JSON path of a measured level at a
// frequency without a target.
void add_verification(const Tarvik::Kelvra& fitting, const Client& client,
                      const Tarvik::DataContainer& targets, const ReportSelection& reports,
                      SignalFit& fit);

}  // namespace kelvra_client

#endif
