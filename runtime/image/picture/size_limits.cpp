// The size check every picture decoder makes before it allocates.
//
// Threads: any thread; no state.
#include "runtime/image/picture/size_limits.h"

#include <cstddef>
#include <cstdint>

// Every block the ceiling allows has a size the address space can express.
static_assert(largest_picture_pixels <= PTRDIFF_MAX / 4);

bool picture_size_allowed(int64_t width, int64_t height, int32_t file_length,
                          int32_t pixels_per_byte)
{
    if (width < 1 || height < 1 || width > largest_picture_side || height > largest_picture_side)
        return false;
    const int64_t pixels = width * height;  // at most 2^32, no overflow
    if (pixels > largest_picture_pixels)
        return false;
    return file_length >= 1 && pixels <= int64_t{pixels_per_byte} * file_length;
}
