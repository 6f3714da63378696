// Keeps from stb_image a PNG whose data chunks claim more bytes than the
// file holds, since it would reserve the claim before reading a byte of it.
//
// Threads: any thread; no state.
#include "runtime/image/picture/stb_guard_png.h"

#include <cstring>

namespace stb_guard {

bool png_data_chunk_overruns(const uint8_t* bytes, int32_t length)
{
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length < 8 || std::memcmp(bytes, signature, 8) != 0)
        return false;
    int64_t at = 8;
    while (at + 8 <= length) {
        const int64_t chunk = int64_t{bytes[at]} << 24 | int64_t{bytes[at + 1]} << 16 |
                              int64_t{bytes[at + 2]} << 8 | bytes[at + 3];
        const uint8_t* type = bytes + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 && chunk > length - (at + 8))
            return true;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at += 12 + chunk;  // length, type, data, check value
    }
    return false;
}

}  // namespace stb_guard
