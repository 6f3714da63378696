// What the general decoder asks before stb_image sees the bytes: the format
// stb_image will read them as, and the per-format guards (stb_guard_*.h)
// against the inputs on which the packaged stb_image (2.27) goes outside its
// blocks, never ends, or hands back pixels its data never filled.
//
// Threads: any thread; no state.
#include "runtime/image/picture/stb_guards.h"

#include "runtime/image/picture/size_limits.h"
#include "runtime/image/picture/stb_byte_reader.h"
#include "runtime/image/picture/stb_guard_gif.h"
#include "runtime/image/picture/stb_guard_jpeg.h"
#include "runtime/image/picture/stb_guard_png.h"
#include "runtime/image/picture/stb_guard_pnm.h"
#include "runtime/image/picture/stb_guard_radiance.h"
#include "runtime/image/picture/stb_guard_tga.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstddef>
#include <cstring>

using namespace stb_guard;

bool stb_would_misread(const uint8_t* bytes, int32_t length)
{
    return pnm_would_misread(bytes, length) || tga_data_ends_early(bytes, length) ||
           png_data_chunk_overruns(bytes, length) || jpeg_would_misread(bytes, length) ||
           radiance_scanline_never_ends(bytes, length);
}

int32_t stb_pixels_per_byte(const uint8_t* bytes, int32_t length)
{
    const auto starts_with = [&](const char* text, int32_t size) {
        return length >= size && std::memcmp(bytes, text, static_cast<size_t>(size)) == 0;
    };
    ByteReader in{bytes, length};
    if (read_marker(in) == 0xD8)
        return jpeg_pixels_per_byte;
    if (starts_with("\x89PNG\r\n\x1A\n", 8))
        return png_pixels_per_byte;
    if (starts_with("BM", 2))
        return bmp_pixels_per_byte;
    if (is_gif(bytes, length))
        return gif_pixels_per_byte;
    if (starts_with("\x53\x80\xF6\x34", 4))
        return pic_pixels_per_byte;
    // PSD, PNM, Radiance and TGA (stb_image's last guess).
    return run_length_pixels_per_byte;
}

bool stb_claimed_size(const uint8_t* bytes, int32_t length, int* width, int* height)
{
    int channels = 0;
    if (!stbi_info_from_memory(bytes, length, width, height, &channels))
        return false;
    if (*height < 0 && length >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        if (*height == INT_MIN)
            return false;  // stb_image would negate it
        *height = -*height;
    }
    return true;
}

bool stb_claim_allowed(const uint8_t* bytes, int32_t length, int width, int height)
{
    if (!is_gif(bytes, length))
        return picture_size_allowed(width, height, length, stb_pixels_per_byte(bytes, length));
    return gif_claim_allowed(bytes, length, width, height);
}
