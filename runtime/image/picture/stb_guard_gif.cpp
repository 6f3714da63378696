// Finds a GIF's first frame the way stb_image's GIF reader walks to it, so
// that the frame's size, which the file's bytes must carry, is checked
// before any pixel is decoded.
//
// Threads: any thread; no state.
#include "runtime/image/picture/stb_guard_gif.h"

#include "runtime/image/picture/size_limits.h"
#include "runtime/image/picture/stb_byte_reader.h"

#include <cstring>

namespace stb_guard {

namespace {

// The first frame of a GIF, found as stb_image's reader walks to it through
// the extensions before it; false when the reader would find none.
bool gif_first_frame_pixels(const uint8_t* bytes, int32_t length, int64_t* pixels)
{
    if (length < 13 || !is_gif(bytes, length))
        return false;
    ByteReader in{bytes, length, 13};
    const int flags = bytes[10];
    if (flags & 0x80)
        in.at += 3 * (int64_t{2} << (flags & 7));  // the global colour table
    for (;;) {
        const int tag = in.next();
        if (tag == 0x2C) {
            in.at += 4;  // the frame's position
            if (in.at + 4 > in.length)
                return false;
            *pixels = little_endian_16(bytes + in.at) * little_endian_16(bytes + in.at + 2);
            return true;
        }
        if (tag != 0x21)
            return false;  // the end of the stream, or a code stb_image refuses
        if (in.next() == 0xF9) {
            // A graphic control block of another length than 4 is stepped
            // over without its sub-blocks.
            const int control_length = in.next();
            if (control_length != 4) {
                in.at += control_length;
                continue;
            }
            in.at += 4;
        }
        for (int sub_block = in.next(); sub_block != 0; sub_block = in.next())
            in.at += sub_block;
    }
}

}  // namespace

bool is_gif(const uint8_t* bytes, int32_t length)
{
    return length >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

bool gif_claim_allowed(const uint8_t* bytes, int32_t length, int width, int height)
{
    int64_t frame_pixels = 0;
    if (width < 1 || height < 1 || width > largest_picture_side || height > largest_picture_side ||
        int64_t{width} * height > largest_gif_screen_pixels ||
        !gif_first_frame_pixels(bytes, length, &frame_pixels))
        return false;
    return frame_pixels <= int64_t{gif_pixels_per_byte} * length;
}

}  // namespace stb_guard
