// Format recognition by first bytes, the fallback rule and the size limits
// shared by the picture adapters.
//
// Threads: any thread; no state.
#include "runtime/image/picture_decoders.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Every block the ceiling allows has a size the address space can express.
static_assert(largest_picture_pixels <= PTRDIFF_MAX / 4);

bool picture_size_allowed(int64_t width, int64_t height, int32_t file_length,
                          int32_t pixels_per_byte)
{
    if (width < 1 || height < 1 || width > largest_picture_side || height > largest_picture_side)
        return false;
    const int64_t pixels = width * height;  // at most 2^32, no overflow
    if (pixels > largest_picture_pixels)
        return false;
    return file_length >= 1 && pixels <= int64_t{pixels_per_byte} * file_length;
}

void swap_red_blue(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pixel = bytes + i * 4;
        const uint8_t red = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = red;
    }
}

PictureFormat recognise_picture(const uint8_t* bytes, int32_t length)
{
    static constexpr uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length >= 8 && std::memcmp(bytes, png_signature, 8) == 0)
        return PictureFormat::png;
    if (length >= 6 && bytes[0] == 'B' && bytes[1] == 'M') {
        // The BMP file header's size field, little-endian signed 32-bit.
        const uint32_t field = static_cast<uint32_t>(bytes[2]) | static_cast<uint32_t>(bytes[3]) << 8 |
                               static_cast<uint32_t>(bytes[4]) << 16 |
                               static_cast<uint32_t>(bytes[5]) << 24;
        if (static_cast<int32_t>(field) == length)
            return PictureFormat::bmp;
    }
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return PictureFormat::jpeg;
    return PictureFormat::none;
}

void decode_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    out->success = 0;
    switch (recognise_picture(bytes, length)) {
    case PictureFormat::png:
        decode_png_picture(bytes, length, out);
        break;
    case PictureFormat::bmp:
        decode_bmp_picture(bytes, length, out);
        break;
    case PictureFormat::jpeg:
        decode_jpeg_picture(bytes, length, out);
        break;
    case PictureFormat::none:
        break;
    }
    if (!out->decoded())
        decode_any_picture(bytes, length, out);
}
