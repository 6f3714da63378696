// Rounding of floating values to the runtime's signed 32-bit integers, as a
// program's integer stores and the runtime's drawing coordinates round.
//
// Threads: any.
#pragma once

#include <cstdint>

// Nearest integer, halves to the even neighbour; NaN and values outside the
// signed 32-bit range give INT32_MIN, as the x86 conversion does.
//
// Drawing rounds every sampled column and row, so this stays inline and free
// of library calls: adding 1.5 x 2^52 leaves no fraction bits, so the sum is
// rounded to an integer by the addition itself (to nearest, halves to even,
// the rounding mode the runtime never changes), and subtracting it back is
// exact. That holds for every |value| below 2^51, far beyond the 32-bit range
// checked before.
inline int32_t round_to_int(double value)
{
    if (!(value > -2147483648.5 && value < 2147483647.5))
        return INT32_MIN;
    constexpr double shifter = 6755399441055744.0;  // 1.5 x 2^52
    double rounded = (value + shifter) - shifter;
    return static_cast<int32_t>(rounded);
}
