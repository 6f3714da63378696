// Rounding of floating values to the runtime's signed 32-bit integers.
#pragma once

#include <cmath>
#include <cstdint>

// Nearest integer, halves to the even neighbour; NaN and values outside the
// signed 32-bit range give INT32_MIN, as the x86 conversion does.
inline int32_t round_to_int(double value)
{
    double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}
