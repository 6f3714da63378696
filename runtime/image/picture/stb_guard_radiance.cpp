// Reads a Radiance header and its run-length scanlines the way stb_image's
// reader does, to find the count that would keep it looping.
//
// Threads: any thread; no state.
#include "runtime/image/picture/stb_guard_radiance.h"

#include "runtime/image/picture/stb_byte_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace stb_guard {

namespace {

// One line of a Radiance header as stb_image reads it: through the next
// newline, keeping at most 1,023 characters; the text ends at a zero byte.
std::string radiance_line(ByteReader& in)
{
    std::string line;
    int c = in.next();
    while (!in.at_end() && c != '\n') {
        line.push_back(static_cast<char>(c));
        if (line.size() == 1023) {
            while (!in.at_end() && in.next() != '\n') {
            }
            break;
        }
        c = in.next();
    }
    return std::string(line.c_str());
}

}  // namespace

bool radiance_scanline_never_ends(const uint8_t* bytes, int32_t length)
{
    ByteReader in{bytes, length};
    const std::string id = radiance_line(in);
    if (id != "#?RADIANCE" && id != "#?RGBE")
        return false;
    bool rle_format = false;
    for (;;) {
        const std::string line = radiance_line(in);
        if (line.empty())
            break;
        if (line == "FORMAT=32-bit_rle_rgbe")
            rle_format = true;
    }
    if (!rle_format)
        return false;
    const std::string layout = radiance_line(in);
    if (layout.compare(0, 3, "-Y ") != 0)
        return false;
    char* rest = nullptr;
    const long height = std::strtol(layout.c_str() + 3, &rest, 10);
    while (*rest == ' ')
        ++rest;
    if (std::strncmp(rest, "+X ", 3) != 0)
        return false;
    const long width = std::strtol(rest + 3, nullptr, 10);
    if (width < 8 || width >= 32768)
        return false;  // stored flat: every read moves on
    for (long row = 0; row < height; ++row) {
        const int c1 = in.next(), c2 = in.next(), high = in.next();
        if (c1 != 2 || c2 != 2 || (high & 0x80))
            return false;  // stb_image switches to flat data
        if ((high << 8 | in.next()) != width)
            return false;  // refused by stb_image
        for (int channel = 0; channel < 4; ++channel) {
            long filled = 0;
            while (filled < width) {
                int count = in.next();
                if (count > 128) {
                    in.next();
                    count -= 128;
                } else if (count == 0) {
                    return true;
                } else {
                    in.at += count;
                }
                if (count > width - filled)
                    return false;  // refused by stb_image
                filled += count;
            }
        }
    }
    return false;
}

}  // namespace stb_guard
