// Reorders decoded pixels into the runtime's byte order, in place.
//
// Threads: any thread; no state.
#include "runtime/image/picture/swap_red_blue.h"

void swap_red_blue(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pixel = bytes + i * 4;
        const uint8_t red = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = red;
    }
}
