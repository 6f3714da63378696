// Helpers shared by the drawing files of the image subsystem.
//
// Threads: program thread.
#pragma once

#include "runtime/image/image_store.h"

#include <cstdint>

// Drawing coordinates of image to pixels.
int32_t pixel_x(const ImageRecord& image, float x);
int32_t pixel_y(const ImageRecord& image, float y);

// fill_box on a given image; replace overwrites instead of blending.
void fill_box_on(ImageRecord& image, float x1, float y1, float x2, float y2,
                 uint32_t colour, bool replace);
