// Writing levels fast: the text of level_text() appended to a string without
// printf and strtod, for outputs of millions of levels.
#ifndef KELVRA_CLIENT_LEVEL_APPEND_H
#define KELVRA_CLIENT_LEVEL_APPEND_H

#include <string>

namespace kelvra_client {

// Appends exactly level_text(level): the shortest "%.*g" with a precision
// from 6 to 17 that reads back as the same double.
void append_level_text(std::string& out, double level);

}  // namespace kelvra_client

#endif
