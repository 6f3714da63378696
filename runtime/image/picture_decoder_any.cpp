// The general adapter: stb_image decodes every format it knows from memory
// into red, green, blue, alpha, reordered in place to blue, green, red, alpha.
//
// Threads: any thread; no state.
#include "runtime/image/picture_decoders.h"

#include <stb/stb_image.h>

#include <utility>

namespace {

// stb_image 2.27 mis-reads 16-bit PNM files: it widens their channels with
// its 8-bit converter and then narrows the samples over a block twice the
// size it made, reading past it, and it takes each sample's bytes in the
// wrong order. Such files are refused rather than decoded wrongly.
bool is_wide_pnm(const uint8_t* bytes, int32_t length)
{
    return length >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6') &&
           stbi_is_16_bit_from_memory(bytes, length);
}

}  // namespace

void decode_any_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    *out = DecodedPicture{};
    if (length <= 0)
        return;
    // Several of stb_image's readers allocate the claimed size and fill
    // whatever the data does not cover, so the claim is checked first.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels) ||
        !picture_size_allowed(width, height, length))
        return;
    if (is_wide_pnm(bytes, length))
        return;
    stbi_uc* rgba = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    PixelBlock block(reinterpret_cast<uint32_t*>(rgba), &stbi_image_free);
    if (rgba == nullptr || !picture_size_allowed(width, height, length))
        return;
    swap_red_blue(rgba, static_cast<size_t>(width) * static_cast<size_t>(height));
    out->width = width;
    out->height = height;
    out->pixels = std::move(block);
    out->success = 1;
}
