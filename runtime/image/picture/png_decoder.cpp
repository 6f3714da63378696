// The PNG adapter: LodePNG's decode into 8-bit red, green, blue, alpha,
// reordered in place to the runtime's blue, green, red, alpha.
//
// Threads: any thread; no state.
#include "runtime/image/picture/png_decoder.h"

#include "runtime/image/picture/size_limits.h"
#include "runtime/image/picture/swap_red_blue.h"

#include <lodepng.h>

#include <utility>

namespace {

// Frees LodePNG's state on every path out of the adapter.
struct PngState {
    LodePNGState state;
    PngState() { lodepng_state_init(&state); }
    ~PngState() { lodepng_state_cleanup(&state); }
    PngState(const PngState&) = delete;
    PngState& operator=(const PngState&) = delete;
};

}  // namespace

void decode_png_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    *out = DecodedPicture{};
    if (length <= 0)
        return;
    PngState png;
    // Text chunks play no part in the pixels; skipping them spares their
    // decompression, which a file can make large.
    png.state.decoder.read_text_chunks = 0;
    png.state.decoder.remember_unknown_chunks = 0;
    png.state.info_raw.colortype = LCT_RGBA;
    png.state.info_raw.bitdepth = 8;

    // LodePNG reserves the whole decompressed size before it inflates, so
    // the header's claim is checked first.
    unsigned width = 0, height = 0;
    if (lodepng_inspect(&width, &height, &png.state, bytes, static_cast<size_t>(length)) != 0)
        return;
    if (!picture_size_allowed(width, height, length, png_pixels_per_byte))
        return;

    unsigned char* rgba = nullptr;
    const unsigned error =
        lodepng_decode(&rgba, &width, &height, &png.state, bytes, static_cast<size_t>(length));
    PixelBlock block(reinterpret_cast<uint32_t*>(rgba), &std::free);  // LodePNG allocates with malloc
    if (error != 0 || rgba == nullptr ||
        !picture_size_allowed(width, height, length, png_pixels_per_byte))
        return;
    swap_red_blue(rgba, static_cast<size_t>(width) * height);
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->pixels = std::move(block);
    out->success = 1;
}
