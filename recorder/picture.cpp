// Turning the screen image into the recorder's pictures.
#include "recorder/picture.h"

#include <algorithm>
#include <cstring>

void copy_screen(const CapturedFrame& screen, ScreenCopy* out)
{
    out->width = screen.width;
    out->height = screen.height;
    // A null pixel pointer means black: only the size is kept, and bgra is left as it was, unread
    // while blank.
    out->blank = screen.pixels == nullptr;
    if (out->blank)
        return;
    // Four bytes a pixel with no row padding, so a 2x2 screen copies 16 bytes.
    size_t bytes = static_cast<size_t>(out->width) * out->height * 4;
    out->bgra.assign(screen.pixels, screen.pixels + bytes);
}

void picture_from_screen(const CapturedFrame& screen, Picture* out)
{
    out->width = screen.width;
    out->height = screen.height;
    size_t count = static_cast<size_t>(out->width) * out->height;
    out->rgb.resize(count * 3);
    if (screen.pixels == nullptr) {
        std::fill(out->rgb.begin(), out->rgb.end(), uint8_t{0});
        return;
    }
    const uint8_t* from = screen.pixels;
    uint8_t* to = out->rgb.data();
    // A pixel's stored bytes 2, 1 and 0 become red, green and blue; byte 3, alpha, is dropped.
    for (size_t i = 0; i < count; ++i, from += 4, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
}

void fit_picture(const Picture& source, int32_t width, int32_t height, Picture* out)
{
    out->width = width;
    out->height = height;
    // Whatever the source does not cover stays black, and a larger source is cut at the right and
    // bottom. A 10-wide source in an 8-wide picture copies 24 of each row's 30 bytes.
    out->rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    int32_t rows = std::min(height, source.height);
    size_t row_bytes = static_cast<size_t>(std::min(width, source.width)) * 3;
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(out->rgb.data() + static_cast<size_t>(y) * width * 3,
                    source.rgb.data() + static_cast<size_t>(y) * source.width * 3, row_bytes);
}
