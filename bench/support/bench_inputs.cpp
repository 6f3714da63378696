/*
 * Builds the inputs the benchmarks share on the image store. One function resets the store,
 * recreates its startup images and selects a new 640x480 32-bit screen; another fills that screen
 * with varied opaque pixels through destination_record. A third makes 32-bit pictures whose alpha
 * falls off with distance from the middle.
 */
#include "support/bench_inputs.h"

#include "runtime/display/screen.h"
#include "runtime/image/screen_pages.h"

#include <cmath>

namespace {

constexpr int32_t screen_width = 640;
constexpr int32_t screen_height = 480;

}  // namespace

ImageHandle fresh_demo_screen()
{
    image_store.reset();
    prepare_image_store();
    create_startup_images();
    ImageHandle screen = new_image(screen_width, screen_height, 32, new_image_mode_given);
    select_screen(screen, 0, 0, 0, 0, select_screen_first_given);
    return screen;
}

void fill_varied(uint32_t* pixels, int32_t count)
{
    // The top byte is forced to 0xFF so every pixel is opaque; the hashed index shifted right by 8
    // fills the 24 colour bits.
    for (int32_t i = 0; i < count; ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
}

ImageHandle varied_demo_screen()
{
    ImageHandle screen = fresh_demo_screen();
    fill_varied(destination_record()->words(), screen_width * screen_height);
    return screen;
}

ImageHandle soft_picture(int32_t width, int32_t height)
{
    ImageHandle picture = new_image(width, height, 32, new_image_mode_given);
    uint32_t* pixels = image_store.slot(-picture).words();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Pixel centres mapped to -1..1 on each axis, so r is 1 at the middle of each edge.
            double dx = (x + 0.5) / width * 2 - 1;
            double dy = (y + 0.5) / height * 2 - 1;
            double r = std::sqrt(dx * dx + dy * dy);
            // Alpha is 255 inside r = 0.7, 0 beyond r = 1.0 and linear between: at r = 0.85 it is
            // 0.15 / 0.3 * 255, which truncates to 127.
            uint32_t alpha = r < 0.7 ? 255 : r > 1.0 ? 0 : uint32_t((1.0 - r) / 0.3 * 255);
            pixels[y * width + x] = alpha << 24 | uint32_t(x * 2) << 16 | uint32_t(y) << 8 | 0x40;
        }
    return picture;
}
