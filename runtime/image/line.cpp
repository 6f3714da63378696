// Lines, box outlines and the box-mode dispatch of draw_line.
//
// Threads: program thread.
#include "runtime/core/errors.h"
#include "runtime/image/colour.h"
#include "runtime/image/draw.h"
#include "runtime/image/draw_internal.h"
#include "runtime/image/image_store.h"

#include <cstdlib>
#include <functional>

namespace {

// A pixel line from a to b: step k (0..steps) lies at a + k along the major
// axis and at the rounded proportional position along the other; both are
// monotone in k, which lets clipping find the visible steps by search.
struct Segment {
    int64_t x1, y1, dx, dy, steps;

    int64_t along(int64_t start, int64_t delta, int64_t k) const
    {
        if (steps == 0)
            return start;
        // Nearest to start + delta * k / steps, halves away from the start.
        int64_t twice = 2 * delta * k;
        int64_t offset = twice >= 0 ? (twice + steps) / (2 * steps)
                                    : -((-twice + steps) / (2 * steps));
        return start + offset;
    }
    int64_t x(int64_t k) const { return along(x1, dx, k); }
    int64_t y(int64_t k) const { return along(y1, dy, k); }
};

// The steps first..last within [lo, hi] of a coordinate that is monotone in
// k; first > last when there are none.
void clip_steps(const std::function<int64_t(int64_t)>& coordinate, int64_t lo, int64_t hi,
                int64_t& first, int64_t& last)
{
    if (first > last)
        return;
    bool rising = coordinate(last) >= coordinate(first);
    // The first step whose coordinate has entered the range...
    auto entered = [&](int64_t k) {
        return rising ? coordinate(k) >= lo : coordinate(k) <= hi;
    };
    // ...and the first step that has left it again.
    auto left = [&](int64_t k) { return rising ? coordinate(k) > hi : coordinate(k) < lo; };
    auto search = [&](auto predicate) {
        int64_t low = first, high = last + 1;
        while (low < high) {
            int64_t middle = low + (high - low) / 2;
            if (predicate(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    int64_t begin = search(entered);
    int64_t end = search(left) - 1;
    first = begin;
    last = end;
}

// Draws the line from (x1, y1) to (x2, y2), without its last pixel when
// include_last is false, clipped to the destination's viewport. The style
// position advances over every pixel of the line, drawn or clipped.
void draw_segment(ImageRecord& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  uint32_t colour, uint32_t style, bool include_last)
{
    Segment line{x1, y1, int64_t(x2) - x1, int64_t(y2) - y1, 0};
    line.steps = std::max(std::llabs(line.dx), std::llabs(line.dy));
    int64_t count = include_last ? line.steps + 1 : line.steps;
    uint32_t position = image_store.line_style_position;
    image_store.line_style_position = uint32_t((position + uint64_t(count)) & 15);
    int64_t first = 0, last = count - 1;
    clip_steps([&](int64_t k) { return line.x(k); }, image.view_x1, image.view_x2, first, last);
    clip_steps([&](int64_t k) { return line.y(k); }, image.view_y1, image.view_y2, first, last);
    for (int64_t k = first; k <= last; ++k) {
        uint32_t bit = 15 - uint32_t((position + uint64_t(k)) & 15);
        if ((style >> bit) & 1)
            put_pixel(int32_t(line.x(k)), int32_t(line.y(k)), colour);
    }
}

void draw_outline(ImageRecord& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  uint32_t colour, uint32_t style)
{
    // A flat box is one line; otherwise each side stops short of the next
    // corner, so no corner is laid twice (which would blend it twice).
    if (x1 == x2 || y1 == y2) {
        draw_segment(image, x1, y1, x2, y2, colour, style, true);
        return;
    }
    draw_segment(image, x1, y1, x2, y1, colour, style, false);
    draw_segment(image, x2, y1, x2, y2, colour, style, false);
    draw_segment(image, x2, y2, x1, y2, colour, style, false);
    draw_segment(image, x1, y2, x1, y1, colour, style, false);
}

}  // namespace

void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box_mode,
               int32_t style, uint32_t passed)
{
    if (error_pending())
        return;
    ImageRecord* destination = destination_record();
    if (!destination || destination->text_mode) {
        raise_error(5);
        return;
    }
    ImageRecord& image = *destination;
    if (passed & line_first_given) {
        if (passed & line_first_relative) {
            x1 = x1 + image.pen_x;
            y1 = y1 + image.pen_y;
        }
        image.pen_x = x1;
        image.pen_y = y1;
    } else {
        x1 = image.pen_x;
        y1 = image.pen_y;
    }
    if (passed & line_second_relative) {
        x2 = x2 + x1;
        y2 = y2 + y1;
    }
    image.pen_x = x2;
    image.pen_y = y2;
    uint32_t pattern = (passed & line_style_given) ? uint32_t(style) & 0xFFFF : 0xFFFF;
    if (box_mode < 0 || box_mode > 2)
        return;
    if (!(passed & line_colour_given))
        colour = image.foreground;
    image.last_colour = colour;
    if (box_mode == 2) {
        fill_box(x1, y1, x2, y2, colour);
        return;
    }
    int32_t px1 = pixel_x(image, x1);
    int32_t py1 = pixel_y(image, y1);
    int32_t px2 = pixel_x(image, x2);
    int32_t py2 = pixel_y(image, y2);
    if (box_mode == 1)
        draw_outline(image, px1, py1, px2, py2, colour, pattern);
    else
        draw_segment(image, px1, py1, px2, py2, colour, pattern, true);
}
