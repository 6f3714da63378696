// The two copy paths of put_image, after its rectangles are complete: the
// unscaled copy and the nearest-neighbour scaled copy, each mirroring,
// clipping to both images and moving pixels by the transfer rule of the two
// images' formats.
//
// Threads: program thread.
#pragma once

#include "runtime/image/image_store.h"

#include <cstdint>

// Integer corners of both rectangles, in the order given (not yet ordered).
// 64 bits, so that no difference of two 32-bit corners can overflow.
struct PutCorners {
    int64_t dx1, dy1, dx2, dy2;
    int64_t sx1, sy1, sx2, sy2;
};

// The rectangles span the same number of pixels on each axis.
void put_unscaled(const ImageRecord& source, ImageRecord& destination, PutCorners c);
void put_scaled(const ImageRecord& source, ImageRecord& destination, PutCorners c);
