// A valid PNG of any size, every pixel black, made in milliseconds however
// large the picture: 1-bit grey rows of zeros, deflated by hand as one block
// of fixed codes that repeats the longest back-reference. A 20000 x 20000
// picture takes about 300 KB. Header-only, so that the unit tests and the
// tests that run the recorder can both use it.
#pragma once

#include <lodepng.h>

#include <cstdint>
#include <vector>

namespace blank_png_detail {

// Deflate's bit order: fields from their lowest bit, Huffman codes from their
// highest.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 8;  // bits taken in the last byte

    void put_bits(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() = static_cast<uint8_t>(bytes.back() | ((value >> i) & 1) << used);
            ++used;
        }
    }
    void put_code(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            put_bits(code >> i, 1);
    }
};

inline void put_u32_be(std::vector<uint8_t>* out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8_t>(value >> shift));
}

inline void put_chunk(std::vector<uint8_t>* png, const char type[4], const std::vector<uint8_t>& data)
{
    put_u32_be(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> checked(type, type + 4);
    checked.insert(checked.end(), data.begin(), data.end());
    png->insert(png->end(), checked.begin(), checked.end());
    put_u32_be(png, lodepng_crc32(checked.data(), checked.size()));
}

// A zlib stream of count zero bytes (count at least 1).
inline std::vector<uint8_t> zeros_zlib(uint64_t count)
{
    BitWriter out;
    out.bytes = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    out.put_bits(1, 1);        // the last block
    out.put_bits(1, 2);        // fixed codes
    out.put_code(0x30, 8);     // the literal 0
    uint64_t left = count - 1;
    for (; left >= 258; left -= 258) {
        out.put_code(0xC5, 8);  // length 258 (code 285)
        out.put_code(0, 5);     // distance 1
    }
    for (; left > 0; --left)
        out.put_code(0x30, 8);
    out.put_code(0, 7);  // end of block
    // Adler-32 of zeros: the sum stays 1, the sum of sums is the count.
    put_u32_be(&out.bytes, static_cast<uint32_t>(count % 65521) << 16 | 1);
    return out.bytes;
}

}  // namespace blank_png_detail

inline std::vector<uint8_t> blank_png(uint32_t width, uint32_t height)
{
    using namespace blank_png_detail;
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    put_u32_be(&header, width);
    put_u32_be(&header, height);
    header.insert(header.end(), {1, 0, 0, 0, 0});  // 1-bit grey, no interlace
    put_chunk(&png, "IHDR", header);
    // Each row: the filter byte, then the packed pixels.
    put_chunk(&png, "IDAT", zeros_zlib(uint64_t{height} * (1 + (uint64_t{width} + 7) / 8)));
    put_chunk(&png, "IEND", {});
    return png;
}
