// Byte reading as stb_image does it, shared by the guards that walk a file
// the way its reader will: past the end, every byte reads as 0.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

namespace stb_guard {

struct ByteReader {
    const uint8_t* bytes;
    int64_t length;
    int64_t at = 0;

    bool at_end() const { return at >= length; }
    int next() { return at < length ? bytes[at++] : (++at, 0); }
    // Big-endian; the two reads are sequenced, as the operands of | are not.
    int next16()
    {
        int high = next();
        return high << 8 | next();
    }
};

// The marker stb_image's reader sees at the reader's position: 0xFF, any fill
// 0xFF bytes, then the code; -1 when the byte there is not 0xFF.
int read_marker(ByteReader& in);

// The two bytes at bytes, least significant first.
int64_t little_endian_16(const uint8_t* bytes);

}  // namespace stb_guard
