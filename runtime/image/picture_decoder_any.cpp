// The general adapter: stb_image decodes every format it knows from memory
// into red, green, blue, alpha, reordered in place to blue, green, red, alpha.
//
// Threads: any thread; no state.
#include "runtime/image/picture_decoders.h"
#include "runtime/image/picture_stb_guards.h"

#include <stb/stb_image.h>

#include <utility>

void decode_any_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    *out = DecodedPicture{};
    if (length <= 0)
        return;
    if (stb_would_misread(bytes, length))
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
    swap_red_blue(rgba, static_cast<size_t>(width) * static_cast<size_t>(height));
    out->width = width;
    out->height = height;
    out->pixels = std::move(block);
    out->success = 1;
}
