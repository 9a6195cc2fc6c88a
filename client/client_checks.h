// Checks that hold for a client whichever front end read it: every list the
// client gives must count in the fitting (nothing partial or silently
// dropped), every level must be one a clinic can measure or the library
// prescribes for, and nothing may be ambiguous. Errors name the field as
// that front end calls it.
#ifndef KELVRA_CLIENT_CLIENT_CHECKS_H
#define KELVRA_CLIENT_CLIENT_CHECKS_H

#include <cstddef>
#include <functional>
#include <string>

#include "client.h"

namespace kelvra_client {

// The fields of a client that a check can name.
enum class Field {
    AGE,
    THRESHOLDS,
    UCL,
    BONE_CONDUCTION,
    ABR_CORRECTION,
    TRANSFORM,  // the values of transform `index`
    COMPRESSION_THRESHOLD,
    EXPANSION_THRESHOLD,
    VENT_LEVELS,
    SIGNAL,  // signal `index`
    ID,
    UNIT,      // the unit of the thresholds, UCL and bone conduction
    CHANNELS,  // the hearing aid's channels (a count or cut-offs)
};

// The name of a field (and of its entry `index`, for lists of entries) in
// one front end: a JSON pointer, a Python keyword, a batch row's column.
using FieldNames = std::function<std::string(Field, std::size_t index)>;

// JSON pointers of a client file ("/assessment/ucl", "/transforms/0/values").
FieldNames json_field_names();
// Python keywords of kelvra.Client ("ucl", "transforms[0]").
FieldNames keyword_field_names();

// Throws InputError at `where` for a measured response's level outside what a
// probe or coupler measures in `format` (a Verification_Format): a level in
// an SPL format, a gain in the others.
void check_measured_range(const Levels& levels, int format, const std::string& where);

// Whether a level is one any field could take (Tarvik::ANY_LEVEL_RANGE), and
// the words of the error for one that is not: "expected a level in dB from
// -200 to 200".
bool any_level(double level);
std::string any_level_expected();

// Throws InputError at the field when the client cannot be fitted as given.
void check_client(const Client& client, const FieldNames& names);

}  // namespace kelvra_client

#endif
