// Checks a binary PNM's header and length the way stb_image's PNM reader
// walks them, for the faults the packaged release has there.
//
// Threads: any thread; no state.
#include "runtime/image/picture/stb_guard_pnm.h"

#include "runtime/image/picture/stb_byte_reader.h"

#include <stb/stb_image.h>

#include <climits>

namespace stb_guard {

namespace {

// stb_image 2.27 widens a 16-bit PNM's channels with its 8-bit converter and
// then narrows the samples over a block twice the size it made; it also takes
// each sample's bytes in the wrong order.
bool is_wide_pnm(const uint8_t* bytes, int32_t length)
{
    return length >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6') &&
           stbi_is_16_bit_from_memory(bytes, length);
}

bool is_pnm_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A binary PNM header as stb_image reads it: width, height and largest
// sample value, each read into an int without a limit, then one byte of white
// space before the samples.
struct PnmHeader {
    int64_t numbers[3] = {};
    bool overflows = false;  // a number does not fit stb_image's int
    int64_t data_at = 0;     // where stb_image starts reading samples
};

bool read_pnm_header(const uint8_t* bytes, int32_t length, PnmHeader* header)
{
    if (length < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return false;
    ByteReader in{bytes, length, 2};
    int c = in.next();
    for (int64_t& value : header->numbers) {
        for (;;) {  // white space and comments, as stb_image skips them
            while (!in.at_end() && is_pnm_space(c))
                c = in.next();
            if (in.at_end() || c != '#')
                break;
            while (!in.at_end() && c != '\n' && c != '\r')
                c = in.next();
        }
        while (!in.at_end() && c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > INT32_MAX) {
                header->overflows = true;
                return true;
            }
            c = in.next();
        }
    }
    header->data_at = in.at;
    return true;
}

// stb_image 2.27 reads the width, height and largest sample value of a PNM
// header into an int without a limit, overflowing on large numbers.
bool pnm_number_overflows(const uint8_t* bytes, int32_t length)
{
    PnmHeader header;
    return read_pnm_header(bytes, length, &header) && header.overflows;
}

// stb_image 2.27 copies a PNM's samples only when the file holds all of them,
// yet hands back its block either way, with whatever memory held where the
// copy was not made: true when the samples end before the picture does.
bool pnm_data_ends_early(const uint8_t* bytes, int32_t length)
{
    PnmHeader header;
    if (!read_pnm_header(bytes, length, &header) || header.overflows)
        return false;
    const int64_t channels = bytes[1] == '6' ? 3 : 1;
    const int64_t sample_bytes = header.numbers[2] > 255 ? 2 : 1;
    const int64_t room = length - header.data_at;  // both sides fit in 31 bits
    return room < 0 || header.numbers[0] * header.numbers[1] > room / (channels * sample_bytes);
}

}  // namespace

bool pnm_would_misread(const uint8_t* bytes, int32_t length)
{
    // The numbers first: stb_image's own 16-bit test reads them too.
    return pnm_number_overflows(bytes, length) || is_wide_pnm(bytes, length) ||
           pnm_data_ends_early(bytes, length);
}

}  // namespace stb_guard
