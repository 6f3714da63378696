// Helpers shared by the drawing files of the image subsystem.
//
// Threads: program thread.
#pragma once

#include "runtime/image/image_store.h"

#include <cstdint>

// A pixel coordinate moved by a view offset, in 64 bits and saturated to the
// 32-bit range, so that a coordinate already at the edge of the range keeps
// its side instead of wrapping round to the other.
int32_t add_view_offset(int32_t pixel, int32_t offset);

// Drawing coordinates of image to pixels.
int32_t pixel_x(const ImageRecord& image, float x);
int32_t pixel_y(const ImageRecord& image, float y);

// fill_box on a given image; replace overwrites instead of blending.
void fill_box_on(ImageRecord& image, float x1, float y1, float x2, float y2,
                 uint32_t colour, bool replace);
