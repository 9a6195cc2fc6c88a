// Engine status codes. Every engine operation that does not return a record
// returns one of these; none ever becomes an exception. Comments name them
// (STATUS_MISSING, not 7); the numbers mean nothing outside the engine.
#ifndef KELVRA_RUNTIME_STATUS_H
#define KELVRA_RUNTIME_STATUS_H

#include <cstdint>

namespace kelvra {

enum Status : std::uint32_t {
    STATUS_OK = 0,
    STATUS_NOT_POSSIBLE = 1,   // no value, the wrong kind of record, or nothing found
    STATUS_OUT_OF_MEMORY = 2,  // an allocation failed: the result is none, not "not available"
    STATUS_ABSENT = 3,         // frequency absent in an exact lookup
    STATUS_CHANNELS = 6,       // channel count out of range
    STATUS_MISSING = 7,        // required record or argument missing
};

}  // namespace kelvra

#endif
