// Numbers as text with a fixed number of decimals, as printf's "%.2f" writes
// them, without printf (slow where its C library works in software long
// double, as in WebAssembly).
#ifndef KELVRA_CLIENT_FIXED_TEXT_H
#define KELVRA_CLIENT_FIXED_TEXT_H

#include <string>

namespace kelvra_client {

// The text snprintf("%.2f", v) gives: the exact value of `v` rounded to two
// decimals, a tie to even, "-" for a negative value (also when it rounds to
// 0.00), "inf" and "nan" as printf writes them.
std::string fixed2(double v);

}  // namespace kelvra_client

#endif
