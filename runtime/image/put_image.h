// Copying a rectangle of one image onto a rectangle of another: unscaled or
// nearest-neighbour scaled, mirrored, clipped to both, blended by the source
// alpha on 32-bit images.
//
// Threads: program thread. The frame builder may copy the screen while a put
// is half done; nothing is locked.
#pragma once

#include "runtime/image/image_store.h"

#include <cstdint>

// Bits of put_image's passed.
constexpr uint32_t put_dest_first_given = 1;
constexpr uint32_t put_dest_first_relative = 2;
constexpr uint32_t put_dest_second_given = 4;
constexpr uint32_t put_source_given = 8;
constexpr uint32_t put_dest_second_relative = 16;
constexpr uint32_t put_dest_image_given = 32;
constexpr uint32_t put_source_first_given = 64;
constexpr uint32_t put_smooth = 128;
constexpr uint32_t put_source_first_relative = 256;
constexpr uint32_t put_source_second_given = 512;
constexpr uint32_t put_source_second_relative = 1024;

// Runs even while an error is pending for the statement.
void put_image(double dx1, double dy1, double dx2, double dy2, ImageHandle source,
               ImageHandle destination, double sx1, double sy1, double sx2, double sy2,
               uint32_t passed);
