// Rounding checked against the C library's round-to-nearest-even.
#include "runtime/core/round_to_int.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

// Reference rounding: nearbyint under the default mode rounds halves to even, so 2.5 gives 2 and
// 3.5 gives 4. Results outside int32, infinities and NaN fail the range test and give INT32_MIN;
// NaN fails because every comparison with it is false.
int32_t library_rounding(double value)
{
    double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

// Halves, their neighbours one step either side, and the range's edges,
// where a rounding shortcut would go wrong first.
TEST(RoundToInt, AgreesWithTheLibraryAtHalvesEdgesAndRandomValues)
{
    std::vector<double> values = {0.0, -0.0, 0.49999999999999994, -0.49999999999999994,
                                  2147483647.5, 2147483647.4999998, -2147483648.5,
                                  -2147483648.4999998, 2147483648.0, -2147483649.0,
                                  1e300, -1e300, 4503599627370497.0,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Every half from -69999.5 to 70000.5, plus the double just below and just above each one. For
    // 2.5 these must give 2, 2 and 3.
    for (int n = -70000; n <= 70000; ++n) {
        double half = n + 0.5;
        values.push_back(half);
        values.push_back(std::nextafter(half, -1e9));
        values.push_back(std::nextafter(half, 1e9));
    }
    // The fixed seed repeats the same values on every run. The wide range passes beyond both int32
    // limits, while the narrow range packs small values with fractions.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> wide(-3e9, 3e9), narrow(-700.0, 700.0);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(wide(random));
        values.push_back(narrow(random));
    }
    for (double v : values)
        ASSERT_EQ(round_to_int(v), library_rounding(v)) << std::hexfloat << v;
}

}  // namespace
