#include "level_append.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "output.h"

namespace kelvra_client {
namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Number of significant digits of a number written by to_chars in
// scientific form: the mantissa's digits, leading zeros aside.
int significant_digits(const char* begin, const char* end) {
    int digits = 0;
    bool leading = true;
    for (const char* p = begin; p < end && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (leading && *p == '0') continue;
        leading = false;
        ++digits;
    }
    return digits == 0 ? 1 : digits;
}
#endif

}  // namespace

// to_chars with a precision writes what printf's "%.*g" writes, and
// from_chars reads back what strtod reads. No precision below the shortest
// round-trip digit count can read back, so the search starts there and
// usually ends at once.
void append_level_text(std::string& out, double level) {
#if !defined(__cpp_lib_to_chars) || __cpp_lib_to_chars < 201611L
    // A standard library without floating-point to_chars (emscripten's):
    // the same text through printf.
    out += level_text(level);
#else
    if (!std::isfinite(level)) {
        out += level_text(level);
        return;
    }
    char buf[64];
    const auto shortest =
        std::to_chars(buf, buf + sizeof buf, level, std::chars_format::scientific);
    for (int precision = std::max(6, significant_digits(buf, shortest.ptr)); precision <= 17;
         ++precision) {
        const auto written =
            std::to_chars(buf, buf + sizeof buf, level, std::chars_format::general, precision);
        double back = 0.0;
        std::from_chars(buf, written.ptr, back);
        if (back == level || precision == 17) {
            out.append(buf, written.ptr);
            return;
        }
    }
#endif
}

}  // namespace kelvra_client
