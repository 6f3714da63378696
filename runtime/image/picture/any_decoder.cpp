// The general adapter, and the stb_image reading it shares with the BMP
// adapter: stb_image decodes every format it knows from memory into red,
// green, blue, alpha, reordered in place to blue, green, red, alpha.
//
// Threads: any thread; no state.
#include "runtime/image/picture/any_decoder.h"

#include "runtime/image/picture/stb_guards.h"
#include "runtime/image/picture/swap_red_blue.h"

#include <stb/stb_image.h>

#include <utility>

namespace {

void make_opaque(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i * 4 + 3] = 255;
}

}  // namespace

void decode_with_stb(const uint8_t* bytes, int32_t length, StbAlpha alpha, DecodedPicture* out)
{
    *out = DecodedPicture{};
    if (length <= 0 || stb_would_misread(bytes, length))
        return;
    // Several of stb_image's readers allocate the claimed size and fill
    // whatever the data does not cover, so the claim is checked first.
    int claimed_width = 0, claimed_height = 0;
    if (!stb_claimed_size(bytes, length, &claimed_width, &claimed_height) ||
        !stb_claim_allowed(bytes, length, claimed_width, claimed_height))
        return;
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    PixelBlock block(reinterpret_cast<uint32_t*>(rgba), &stbi_image_free);
    if (rgba == nullptr || width != claimed_width || height != claimed_height)
        return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    swap_red_blue(rgba, count);
    if (alpha == StbAlpha::opaque)
        make_opaque(rgba, count);
    out->width = width;
    out->height = height;
    out->pixels = std::move(block);
    out->success = 1;
}

void decode_any_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    decode_with_stb(bytes, length, StbAlpha::as_stored, out);
}
