// Why a fitting leaves out targets at frequencies where its signal has a band:
// the first rule of the target engine that drops each such frequency.
#ifndef KELVRA_CLIENT_TARGET_GAPS_H
#define KELVRA_CLIENT_TARGET_GAPS_H

#include <tarvik/kelvra.h>

#include <vector>

#include "client.h"
#include "fitting.h"

namespace kelvra_client {

// The gaps of the last targets call of `k`, made for `client` with `signal`,
// that gave `targets`: every frequency of the signal's spectrum without a
// target, grouped by reason. Empty when every band has its target.
std::vector<TargetGap> target_gaps(const Tarvik::Kelvra& k, const Client& client,
                                   const Tarvik::Input_Signal& signal,
                                   const Tarvik::DataContainer& targets);

// The frequencies where the last targets call of `k` for `client`, a
// compression circuit, applies the linear rule because the output limit
// leaves less than 1 dB above the compression threshold.
std::vector<unsigned> uncompressed(const Tarvik::Kelvra& k, const Client& client);

}  // namespace kelvra_client

#endif
