// The BMP adapter: stb_image's BMP reader from memory, giving the stored
// blue, green and red of every pixel with alpha 255 whatever the file holds.
//
// Threads: any thread; no state.
#include "runtime/image/picture/bmp_decoder.h"

#include "runtime/image/picture/any_decoder.h"

void decode_bmp_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    *out = DecodedPicture{};
    // Bytes that start with "BM" match none of stb_image's other format
    // tests (each wants its own signature, and a TGA's second byte must be 0
    // or 1), so the reader there is its BMP reader, held to a BMP's limits.
    if (length < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return;
    decode_with_stb(bytes, length, StbAlpha::opaque, out);
}
