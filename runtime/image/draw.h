// Clearing the destination image, lines, box outlines and filled boxes.
//
// Threads: program thread. The frame builder may copy the screen while a fill
// is half done; nothing is locked.
#pragma once

#include <vazizuvo/image.h>

#include <cstdint>

// Filled box between two corners in drawing coordinates, clipped to the
// viewport of the destination image.
void fill_box(float x1, float y1, float x2, float y2, uint32_t colour);
// Filled inclusive pixel rectangle known to lie inside the destination image.
void fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);

// Drawing coordinates of the destination image to pixels.
int32_t to_pixel_x(float x);
int32_t to_pixel_y(float y);
