// Format recognition by first bytes and the fallback rule: the one place
// that knows every picture decoder.
//
// Threads: any thread; no state.
#include "runtime/image/picture/decode_picture.h"

#include "runtime/image/picture/any_decoder.h"
#include "runtime/image/picture/bmp_decoder.h"
#include "runtime/image/picture/jpeg_decoder.h"
#include "runtime/image/picture/png_decoder.h"

#include <cstdint>
#include <cstring>

PictureFormat recognise_picture(const uint8_t* bytes, int32_t length)
{
    static constexpr uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length >= 8 && std::memcmp(bytes, png_signature, 8) == 0)
        return PictureFormat::png;
    // At least six bytes, so that all four bytes of the size field can be read.
    if (length >= 6 && bytes[0] == 'B' && bytes[1] == 'M') {
        // The BMP file header's size field, little-endian signed 32-bit.
        const uint32_t field = static_cast<uint32_t>(bytes[2]) | static_cast<uint32_t>(bytes[3]) << 8 |
                               static_cast<uint32_t>(bytes[4]) << 16 |
                               static_cast<uint32_t>(bytes[5]) << 24;
        // A BMP counts only when the header's size field equals the whole length: a 1000-byte file
        // needs bytes 2 to 5 to read E8 03 00 00, so a mismatched size sends the bytes to the
        // general decoder instead.
        if (static_cast<int32_t>(field) == length)
            return PictureFormat::bmp;
    }
    // Only the start-of-image marker is checked; the JPEG adapter itself refuses streams that are
    // not baseline colour.
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return PictureFormat::jpeg;
    return PictureFormat::none;
}

void decode_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    // Cleared here because the none case calls no decoder, and the fallback test reads bit 0 of
    // success.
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
    // A recognised format whose adapter refused or failed still gets stb_image, as a progressive
    // JPEG does.
    if (!out->decoded())
        decode_any_picture(bytes, length, out);
}
