// A fresh image store for each image test, as start-up leaves it, with
// helpers to make the demo's screen and to read and write pixels.
#pragma once

#include "runtime/core/core_state.h"
#include "runtime/display/screen.h"
#include "runtime/image/colour.h"
#include "runtime/image/image_store.h"
#include "runtime/platform/headless/headless.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// 0xAARRGGBB from its four components.
constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

class ImageStoreTest : public RuntimeTest {
protected:
    // The demo's 640x480 true-colour screen, selected (handle -12).
    ImageHandle make_screen(int32_t width = 640, int32_t height = 480)
    {
        ImageHandle handle = new_image(width, height, 32, new_image_mode_given);
        select_screen(handle, 0, 0, 0, 0, select_screen_first_given);
        return handle;
    }

public:
    static ImageRecord& record(ImageHandle handle) { return image_store.slot(-handle); }

    static uint32_t& pixel(ImageHandle handle, int32_t x, int32_t y)
    {
        ImageRecord& r = record(handle);
        return r.words()[size_t(y) * r.width + size_t(x)];
    }

    static void fill_image(ImageHandle handle, uint32_t colour)
    {
        ImageRecord& r = record(handle);
        std::fill(r.words(), r.words() + size_t(r.width) * r.height, colour);
    }

    static int32_t pending() { return core.pending_error.load(); }
    static void clear_error() { core.pending_error = 0; }

    // Row y, columns x0..x1, as '#' where the pixel is colour, else '.'.
    static std::string row_mask(ImageHandle h, int32_t y, int32_t x0, int32_t x1,
                                uint32_t colour)
    {
        std::string mask;
        for (int32_t x = x0; x <= x1; ++x)
            mask += pixel(h, x, y) == colour ? '#' : '.';
        return mask;
    }

    static int64_t count_of(ImageHandle h, uint32_t colour)
    {
        const ImageRecord& r = record(h);
        return std::count(r.words(), r.words() + size_t(r.width) * r.height, colour);
    }
};
