// Where kelvra-fit finds its data file by default.
#ifndef KELVRA_FIT_DATA_LOCATION_H
#define KELVRA_FIT_DATA_LOCATION_H

#include <string>

namespace kelvra_fit {

// PREFIX/share/kelvra for an executable installed as PREFIX/bin/kelvra-fit
// (the build tree uses the same layout).
std::string default_data_folder();

// Loads kelvra.dat from the folder; throws InputError when it is missing
// (with `missing_hint`, what to do about it) or lacks any table the library
// reads (naming the first).
void load_data(const std::string& folder, const std::string& missing_hint);

}  // namespace kelvra_fit

#endif
