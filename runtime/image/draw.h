// Clearing the destination image, lines, box outlines and filled boxes.
//
// Threads: program thread. The frame builder may copy the screen while a fill
// is half done; nothing is locked.
#pragma once

#include <cstdint>

// Bits of clear_screen's passed.
constexpr uint32_t clear_method_given = 1;
constexpr uint32_t clear_colour_given = 2;
void clear_screen(int32_t method, uint32_t colour, uint32_t passed);

// Bits of draw_line's passed.
constexpr uint32_t line_first_given = 1;
constexpr uint32_t line_second_relative = 2;
constexpr uint32_t line_first_relative = 4;
constexpr uint32_t line_colour_given = 8;
constexpr uint32_t line_style_given = 16;
// box_mode: 0 line, 1 box outline, 2 filled box.
void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box_mode,
               int32_t style, uint32_t passed);

// Filled box between two corners in drawing coordinates, clipped to the
// viewport of the destination image.
void fill_box(float x1, float y1, float x2, float y2, uint32_t colour);
// Filled inclusive pixel rectangle known to lie inside the destination image.
void fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);

// Drawing coordinates of the destination image to pixels.
int32_t to_pixel_x(float x);
int32_t to_pixel_y(float y);
