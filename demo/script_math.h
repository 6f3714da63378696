// The demo script's arithmetic, one formula per statement, in exactly the
// precision each statement computes in: `float` formulas round after every
// operation, `double` results stored into 16-bit variables pass through
// `float` first, and 16-bit stores keep the low 16 bits.
#pragma once

#include <vazizuvo/numbers.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace script_math {

// A 32-bit result stored into a 16-bit variable.
inline int16_t low16(int32_t value)
{
    return static_cast<int16_t>(value);
}

// A single-precision value rounded and stored into a 16-bit variable.
inline int16_t store16(float value)
{
    return low16(round_to_int(value));
}

// Sine and cosine of a single: the double functions of the widened value,
// rounded back to single.
inline float sin_single(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
inline float cos_single(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

// The double one unit in the last place above the double nearest to 0.6.
inline double sweep_step()
{
    const uint64_t bits = 0x3FE3333333333334ull;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Line 15.
inline int16_t pi_whole_value()
{
    return store16(3.14f);
}

// Line 46: a signed 32-bit remainder.
inline int16_t next_frame_number(int16_t frame_number)
{
    return low16((static_cast<int32_t>(frame_number) + 1) % 700);
}

// Lines 56, 60, 61, 63, 64: a double sum stored as single.
inline float add_in_double(float variable, double step)
{
    return static_cast<float>(static_cast<double>(variable) + step);
}
inline float trail_angle(float swirl, int16_t trail_index, double factor)
{
    return static_cast<float>(static_cast<double>(swirl) + trail_index * factor);
}

// Line 57.
inline int16_t pulse_green_of(float pulse_phase)
{
    float scaled = sin_single(pulse_phase) * 120.0f;
    return store16(scaled + 128.0f);
}

// Line 65.
inline int16_t trail_x(float trail_a)
{
    float left = sin_single(trail_a) * 40.0f;
    left = left + 160.0f;
    float right = cos_single(trail_a) * 100.0f;
    return store16(left + right);
}

// Line 66.
inline int16_t trail_y(float trail_a, float trail_b)
{
    float left = cos_single(trail_a) * 50.0f;
    left = left + 140.0f;
    float right = sin_single(trail_b) * 40.0f;
    return store16(left + right);
}

// pi_whole x angle / 360, the product first.
inline double slow_parameter(int16_t pi_whole, double angle)
{
    return static_cast<double>(pi_whole) * angle / 360;
}

// Line 74.
inline int16_t sweep_x(double drift_offset, int16_t pi_whole, double sweep_angle)
{
    double sum = 5 * drift_offset + std::fabs(250 * std::sin(slow_parameter(pi_whole, sweep_angle)));
    return store16(static_cast<float>(sum));
}

// Line 78.
inline int16_t sweep_y(int16_t pi_whole, double sweep_angle)
{
    double value = (150 + std::cos(slow_parameter(pi_whole, sweep_angle)) * 220) / 2;
    return store16(static_cast<float>(value));
}

// Line 111.
inline double zoom_of(int16_t pi_whole, double sweep_angle, double drift_angle)
{
    double sweep = slow_parameter(pi_whole, sweep_angle);
    double first_two = std::sin(sweep) + std::cos(slow_parameter(pi_whole, drift_angle));
    return std::fabs(first_two + std::sin(sweep + drift_angle));
}

// Lines 117 and 118: the absolute value of the widened variable.
inline int16_t absolute16(int16_t value)
{
    return low16(std::abs(static_cast<int32_t>(value)));
}

// Line 119: the rectangle the main picture is scaled into.
struct Rectangle {
    double x1, y1, x2, y2;
};
inline Rectangle main_picture_rectangle(int16_t pos_x, int16_t pos_y, int16_t width,
                                        int16_t height, double zoom)
{
    int32_t right = static_cast<int32_t>(pos_x) + absolute16(width);
    int32_t bottom = static_cast<int32_t>(pos_y) + absolute16(height);
    return {pos_x - zoom / 2, pos_y - zoom / 2, static_cast<double>(right) * zoom,
            static_cast<double>(bottom) * zoom};
}

}  // namespace script_math
