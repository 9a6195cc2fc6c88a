#include "fixed_text.h"

#include <cmath>
#include <cstdio>

namespace kelvra_client {

std::string fixed2(double v) {
    const double a = std::fabs(v);
    // Beyond 2^52 / 100 (and for inf and nan) the hundredths are not exact in
    // a double: printf writes those.
    if (!(a < 4.5e13)) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return buf;
    }
    // a * 100 = s + e exactly (fma gives the product's rounding error). s's
    // part after the point is a multiple of its ulp, as 0.5 is: unless it is
    // 0.5 itself, e (below half an ulp) cannot move it across 0.5.
    const double s = a * 100.0;
    const double e = std::fma(a, 100.0, -s);
    double r = std::floor(s);
    const double frac = s - r;
    if (frac > 0.5 || (frac == 0.5 && (e > 0 || (e == 0 && std::fmod(r, 2.0) != 0)))) r += 1;
    // r, a whole number of hundredths, below 2^53: its digits.
    auto n = static_cast<unsigned long long>(r);
    char digits[24];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 || len < 3);  // at least "0.dd"
    std::string out;
    out.reserve(static_cast<std::size_t>(len) + 2);
    if (std::signbit(v)) out += '-';
    for (int i = len - 1; i >= 2; --i) out += digits[i];
    out += '.';
    out += digits[1];
    out += digits[0];
    return out;
}

}  // namespace kelvra_client
