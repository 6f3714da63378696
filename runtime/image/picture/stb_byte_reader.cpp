// The markers and little-endian fields the guards read, as stb_image reads
// them.
//
// Threads: any thread; no state.
#include "runtime/image/picture/stb_byte_reader.h"

namespace stb_guard {

int read_marker(ByteReader& in)
{
    int byte = in.next();
    if (byte != 0xFF)
        return -1;
    while (byte == 0xFF && !in.at_end())
        byte = in.next();
    return byte;
}

int64_t little_endian_16(const uint8_t* bytes)
{
    return int64_t{bytes[0]} | int64_t{bytes[1]} << 8;
}

}  // namespace stb_guard
