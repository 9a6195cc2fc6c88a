// fixed2 writes what snprintf("%.2f") writes: checked against the C library on
// the values where a hand-made rounding goes wrong (exact binary ties, values a
// hair either side of a hundredths tie, negative values that round to zero,
// the ends of the exact range) and on many values of every kind.
#include "fixed_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

using kelvra_client::fixed2;

namespace {

std::string printf_text(double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

TEST(Fixed2, AsPrintfWritesTheCasesThatNeedCare) {
    const double cases[] = {0.0,
                            -0.0,
                            0.125,
                            0.375,
                            0.625,
                            0.875,
                            2.5,
                            1.125,  // ties in binary: to even
                            0.005,
                            0.015,
                            1.005,
                            2.675,
                            99.995,
                            0.045,  // decimal ties, not binary
                            std::nextafter(0.125, 0.0),
                            std::nextafter(0.125, 1.0),
                            -0.001,
                            -0.005,
                            -0.004999,
                            -1e-300,
                            -0.125,  // negative: "-0.00", "-0.12"
                            840.0,
                            1e-9,
                            123456789.987654321,
                            4.4999e13,
                            4.5e13,
                            9.1e15,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min()};
    for (double v : cases) EXPECT_EQ(fixed2(v), printf_text(v)) << "value " << v;
    // Hand-derived, independent of any C library.
    EXPECT_EQ(fixed2(0.125), "0.12");
    EXPECT_EQ(fixed2(0.375), "0.38");
    EXPECT_EQ(fixed2(-0.001), "-0.00");
    EXPECT_EQ(fixed2(500.0), "500.00");
}

TEST(Fixed2, AsPrintfWritesManyValues) {
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> coordinate(-2000, 2000);
    std::uniform_int_distribution<long long> thousandths(-20000000, 20000000);
    for (int i = 0; i < 400000; ++i) {
        double v = 0;
        switch (i % 4) {
            case 0:
                v = coordinate(random);
                break;
            case 1:
                v = static_cast<double>(thousandths(random)) / 1000.0;
                break;  // near decimal ties
            case 2:
                v = static_cast<double>(thousandths(random)) / 8.0;
                break;  // binary ties
            default: {
                const std::uint64_t bits = random();  // any double at all
                std::memcpy(&v, &bits, sizeof v);
            }
        }
        ASSERT_EQ(fixed2(v), printf_text(v)) << "value " << v;
    }
}

}  // namespace
