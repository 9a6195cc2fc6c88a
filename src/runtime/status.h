// Engine status codes. Every engine operation that does not return a record
// returns one of these; none ever becomes an exception.
#ifndef KELVRA_RUNTIME_STATUS_H
#define KELVRA_RUNTIME_STATUS_H

#include <cstdint>

namespace kelvra {

using Status = std::uint32_t;

constexpr Status STATUS_OK = 0;
constexpr Status STATUS_NOT_POSSIBLE = 1;  // allocation failed, no value, wrong type, nothing found
constexpr Status STATUS_CUTOFF_ALLOC = 2;  // a cut-off node could not be allocated
constexpr Status STATUS_ABSENT = 3;        // frequency absent in an exact lookup
constexpr Status STATUS_CHANNELS = 6;      // channel count out of range
constexpr Status STATUS_MISSING = 7;       // required record or argument missing

}  // namespace kelvra

#endif
