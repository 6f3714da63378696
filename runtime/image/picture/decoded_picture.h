// What every picture decoder hands back: the decoded size and a block of
// pixels in the runtime's order, owned by whoever allocated it.
//
// Threads: any thread; a plain value.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

// A decoded block of 0xAARRGGBB words, released by whichever library or
// allocator made it.
using PixelBlock = std::unique_ptr<uint32_t, void (*)(void*)>;

struct DecodedPicture {
    int32_t success = 0;  // bit 0 set when the picture decoded
    int32_t width = 0;
    int32_t height = 0;
    // width x height words, rows from the top, no gaps between rows; bytes
    // blue, green, red, alpha in memory.
    PixelBlock pixels{nullptr, &std::free};

    bool decoded() const { return (success & 1) != 0; }
};
