// Measures a TGA's pixel data the way stb_image's TGA reader consumes it,
// so that a file cut short never reaches the reader.
//
// Threads: any thread; no state.
#include "runtime/image/picture/stb_guard_tga.h"

#include "runtime/image/picture/stb_byte_reader.h"

#include <algorithm>

namespace stb_guard {

namespace {

// The bytes of a TGA pixel (or palette entry) of the given bits, as stb_image
// counts them: 0 for bits it refuses; 15- and 16-bit colour is read as two
// bytes.
int64_t tga_pixel_bytes(int bits)
{
    switch (bits) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
    case 32:
        return bits / 8;
    default:
        return 0;
    }
}

}  // namespace

bool tga_data_ends_early(const uint8_t* bytes, int32_t length)
{
    // Every other format stb_image knows has a second byte above 1, and
    // stb_image tries TGA last.
    if (length < 2 || bytes[1] > 1)
        return false;
    if (length < 18)
        return true;
    const bool indexed = bytes[1] == 1;
    const bool run_length = bytes[2] >= 8;
    const int64_t palette_start = little_endian_16(bytes + 3);
    const int64_t palette_entries = little_endian_16(bytes + 5);
    const int palette_bits = bytes[7];
    const int64_t pixels = little_endian_16(bytes + 12) * little_endian_16(bytes + 14);
    const int bits = bytes[16];

    int64_t at = 18 + int64_t{bytes[0]};  // after the identification field
    int64_t pixel_bytes = tga_pixel_bytes(bits);
    if (indexed) {
        // stb_image skips the first entry's index as a count of bytes.
        at += palette_start + palette_entries * tga_pixel_bytes(palette_bits);
        pixel_bytes = bits == 8 ? 1 : 2;
    }
    if (pixel_bytes == 0)
        return false;  // refused by stb_image
    if (!run_length)
        return at + pixels * pixel_bytes > length;
    // Packets: a count byte, then one pixel repeated or that many pixels.
    for (int64_t left = pixels; left > 0;) {
        if (at >= length)
            return true;
        const int command = bytes[at++];
        const int64_t count = std::min<int64_t>(1 + (command & 127), left);
        at += (command & 128) ? pixel_bytes : count * pixel_bytes;
        left -= count;
    }
    return at > length;
}

}  // namespace stb_guard
