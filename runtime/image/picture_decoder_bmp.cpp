// The BMP adapter: stb_image's BMP reader from memory, giving the stored
// blue, green and red of every pixel with alpha 255 whatever the file holds.
//
// Threads: any thread; no state.
#include "runtime/image/picture_decoders.h"
#include "runtime/image/picture_stb_guards.h"

#include <stb/stb_image.h>

#include <utility>

void decode_bmp_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    *out = DecodedPicture{};
    // Bytes that start with "BM" match none of stb_image's other format
    // tests (each wants its own signature, and a TGA's second byte must be 0
    // or 1), so the reader below is its BMP reader.
    if (length < 2 || bytes[0] != 'B' || bytes[1] != 'M' || stb_would_misread(bytes, length))
        return;
    int width = 0, height = 0, channels = 0;
    if (!stb_claimed_size(bytes, length, &width, &height) ||
        !picture_size_allowed(width, height, length, bmp_pixels_per_byte))
        return;
    stbi_uc* rgba = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    PixelBlock block(reinterpret_cast<uint32_t*>(rgba), &stbi_image_free);
    if (rgba == nullptr || !picture_size_allowed(width, height, length, bmp_pixels_per_byte))
        return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pixel = rgba + i * 4;
        const uint8_t red = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = red;
        pixel[3] = 255;
    }
    out->width = width;
    out->height = height;
    out->pixels = std::move(block);
    out->success = 1;
}
