// Checks for the inputs that make the packaged stb_image (2.27) go outside
// its blocks, never end, or hand back pixels its data never filled, and the
// format it will read bytes as. Each check
// walks the bytes the way stb_image's reader does, so that whatever it would
// act on is looked at first.
//
// Threads: any thread; no state.
#include "runtime/image/picture_stb_guards.h"

#include "runtime/image/picture_decoders.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// stb_image 2.27 widens a 16-bit PNM's channels with its 8-bit converter and
// then narrows the samples over a block twice the size it made; it also takes
// each sample's bytes in the wrong order.
bool is_wide_pnm(const uint8_t* bytes, int32_t length)
{
    return length >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6') &&
           stbi_is_16_bit_from_memory(bytes, length);
}

// Reads as stb_image does: a byte past the end reads as 0.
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
int read_marker(ByteReader& in)
{
    int byte = in.next();
    if (byte != 0xFF)
        return -1;
    while (byte == 0xFF && !in.at_end())
        byte = in.next();
    return byte;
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

int64_t little_endian_16(const uint8_t* bytes)
{
    return int64_t{bytes[0]} | int64_t{bytes[1]} << 8;
}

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

// stb_image 2.27 reads a TGA's pixels without asking whether the file holds
// them: an uncompressed picture keeps whatever its block held where the data
// ran out, the others take zeros. True when the file ends before the last
// byte stb_image would read for the picture.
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

bool is_gif(const uint8_t* bytes, int32_t length)
{
    return length >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

// The first frame of a GIF, found as stb_image's reader walks to it through
// the extensions before it; false when the reader would find none.
bool gif_first_frame_pixels(const uint8_t* bytes, int32_t length, int64_t* pixels)
{
    if (length < 13 || !is_gif(bytes, length))
        return false;
    ByteReader in{bytes, length, 13};
    const int flags = bytes[10];
    if (flags & 0x80)
        in.at += 3 * (int64_t{2} << (flags & 7));  // the global colour table
    for (;;) {
        const int tag = in.next();
        if (tag == 0x2C) {
            in.at += 4;  // the frame's position
            if (in.at + 4 > in.length)
                return false;
            *pixels = little_endian_16(bytes + in.at) * little_endian_16(bytes + in.at + 2);
            return true;
        }
        if (tag != 0x21)
            return false;  // the end of the stream, or a code stb_image refuses
        if (in.next() == 0xF9) {
            // A graphic control block of another length than 4 is stepped
            // over without its sub-blocks.
            const int control_length = in.next();
            if (control_length != 4) {
                in.at += control_length;
                continue;
            }
            in.at += 4;
        }
        for (int sub_block = in.next(); sub_block != 0; sub_block = in.next())
            in.at += sub_block;
    }
}

// stb_image 2.27 grows its block for a PNG's compressed data to a data
// chunk's declared length before it reads the chunk, so a few bytes can claim
// gigabytes: true when a data chunk claims more bytes than follow it.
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

// What a JPEG has defined so far, as stb_image would hold it.
struct JpegTables {
    bool huffman[2][4] = {};  // [DC, AC][table]
    bool quantisation[4] = {};
    bool have_frame = false;
    bool progressive = false;
    int components = 0;
    int component_id[4] = {};
    int component_quantisation[4] = {};
};

// A Huffman table segment. stb_image 2.27 builds each table's code lengths
// into a 257-entry array without checking that the counts add up to at most
// 256, writing past it: true for such a segment.
bool read_huffman_segment(ByteReader in, JpegTables& tables)
{
    int remaining = in.next16() - 2;
    while (remaining > 0) {
        const int table = in.next();
        if ((table >> 4) > 1 || (table & 15) > 3)
            return false;  // stb_image stops here
        int count = 0;
        for (int i = 0; i < 16; ++i)
            count += in.next();
        if (count > 256)
            return true;
        tables.huffman[table >> 4][table & 15] = true;
        in.at += count;
        remaining -= 17 + count;
        if (in.at > in.length)
            break;
    }
    return false;
}

void read_quantisation_segment(ByteReader in, JpegTables& tables)
{
    int remaining = in.next16() - 2;
    while (remaining > 0 && in.at < in.length) {
        const int table = in.next();
        const bool sixteen_bit = (table >> 4) != 0;
        if ((table >> 4) > 1 || (table & 15) > 3)
            return;  // stb_image stops here
        tables.quantisation[table & 15] = true;
        in.at += sixteen_bit ? 128 : 64;
        remaining -= sixteen_bit ? 129 : 65;
    }
}

// The first frame header: stb_image reads one, with 1, 3 or 4 components.
void read_frame_header(ByteReader in, int marker, JpegTables& tables)
{
    if (tables.have_frame)
        return;
    in.at += 2 + 5;  // length, precision, height, width
    const int components = in.next();
    if (components != 1 && components != 3 && components != 4)
        return;
    tables.have_frame = true;
    tables.progressive = marker == 0xC2;
    tables.components = components;
    for (int i = 0; i < components; ++i) {
        tables.component_id[i] = in.next();
        in.next();  // sampling factors
        tables.component_quantisation[i] = in.next() & 3;
    }
}

// stb_image 2.27 does not clear its decoder state, so a scan that uses a
// table the file has not defined decodes with whatever the memory held, and
// its Huffman decoder then indexes far outside its tables: true for such a
// scan. Only the tables stb_image's decoder for that kind of scan reads
// count.
bool scan_uses_undefined_table(ByteReader in, const JpegTables& tables)
{
    if (!tables.have_frame)
        return false;  // stb_image refuses a scan before the frame
    in.at += 2;
    const int count = in.next();
    if (count < 1 || count > tables.components)
        return false;  // refused by stb_image
    int uses[4][2];  // frame component, table selectors
    for (int i = 0; i < count; ++i) {
        const int id = in.next(), selectors = in.next();
        int which = 0;
        while (which < tables.components && tables.component_id[which] != id)
            ++which;
        if (which == tables.components)
            return false;  // refused by stb_image
        uses[i][0] = which;
        uses[i][1] = selectors;
    }
    const int spectral_start = in.next();
    in.next();
    const int approximation_high = in.next() >> 4;
    for (int i = 0; i < count; ++i) {
        const int dc = uses[i][1] >> 4, ac = uses[i][1] & 15;
        if (dc > 3 || ac > 3)
            return false;  // refused by stb_image
        const bool needs_dc = !tables.progressive || (spectral_start == 0 && approximation_high == 0);
        const bool needs_ac = !tables.progressive || spectral_start != 0;
        if ((needs_dc && !tables.huffman[0][dc]) || (needs_ac && !tables.huffman[1][ac]) ||
            !tables.quantisation[tables.component_quantisation[uses[i][0]]])
            return true;
    }
    return false;
}

// Walks a JPEG's markers as stb_image does, through the entropy-coded data of
// every scan (where only 0xFF followed by 0 or a restart code belongs), up to
// the end of the image, checking every segment stb_image could act on.
bool jpeg_would_misread(const uint8_t* bytes, int32_t length)
{
    ByteReader in{bytes, length};
    if (read_marker(in) != 0xD8)
        return false;  // not a JPEG to stb_image
    JpegTables tables;
    while (!in.at_end()) {
        const int64_t marker_at = in.at;
        const int marker = read_marker(in);
        if (marker < 0)
            continue;  // stb_image steps over stray bytes between segments
        if (marker == 0xD9)
            return false;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;  // no length follows
        if (marker == 0xC4 && read_huffman_segment(in, tables))
            return true;
        if (marker == 0xDB)
            read_quantisation_segment(in, tables);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            read_frame_header(in, marker, tables);
        if (marker == 0xDA && scan_uses_undefined_table(in, tables))
            return true;
        const int64_t segment = in.next16();
        if (segment < 2)
            in.at = marker_at + 1;  // stb_image stops here; keep looking anyway
        else
            in.at += segment - 2;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs up to the next 0xFF that is neither a
        // stuffed zero nor a restart marker.
        while (in.at + 1 < in.length) {
            if (in.bytes[in.at] == 0xFF) {
                const int code = in.bytes[in.at + 1];
                if (code != 0x00 && code != 0xFF && (code < 0xD0 || code > 0xD7))
                    break;
            }
            ++in.at;
        }
    }
    return false;
}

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

// stb_image 2.27 loops for ever on a run-length scanline of a Radiance
// picture when a count byte is 0 (also the value it reads past the end).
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

}  // namespace

bool stb_would_misread(const uint8_t* bytes, int32_t length)
{
    return pnm_number_overflows(bytes, length) || is_wide_pnm(bytes, length) ||
           pnm_data_ends_early(bytes, length) || tga_data_ends_early(bytes, length) ||
           png_data_chunk_overruns(bytes, length) || jpeg_would_misread(bytes, length) ||
           radiance_scanline_never_ends(bytes, length);
}

int32_t stb_pixels_per_byte(const uint8_t* bytes, int32_t length)
{
    const auto starts_with = [&](const char* text, int32_t size) {
        return length >= size && std::memcmp(bytes, text, static_cast<size_t>(size)) == 0;
    };
    ByteReader in{bytes, length};
    if (read_marker(in) == 0xD8)
        return jpeg_pixels_per_byte;
    if (starts_with("\x89PNG\r\n\x1A\n", 8))
        return png_pixels_per_byte;
    if (starts_with("BM", 2))
        return bmp_pixels_per_byte;
    if (is_gif(bytes, length))
        return gif_pixels_per_byte;
    if (starts_with("\x53\x80\xF6\x34", 4))
        return pic_pixels_per_byte;
    // PSD, PNM, Radiance and TGA (stb_image's last guess).
    return run_length_pixels_per_byte;
}

bool stb_claimed_size(const uint8_t* bytes, int32_t length, int* width, int* height)
{
    int channels = 0;
    if (!stbi_info_from_memory(bytes, length, width, height, &channels))
        return false;
    if (*height < 0 && length >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        if (*height == INT_MIN)
            return false;  // stb_image would negate it
        *height = -*height;
    }
    return true;
}

bool stb_claim_allowed(const uint8_t* bytes, int32_t length, int width, int height)
{
    if (!is_gif(bytes, length))
        return picture_size_allowed(width, height, length, stb_pixels_per_byte(bytes, length));
    int64_t frame_pixels = 0;
    if (width < 1 || height < 1 || width > largest_picture_side || height > largest_picture_side ||
        int64_t{width} * height > largest_gif_screen_pixels ||
        !gif_first_frame_pixels(bytes, length, &frame_pixels))
        return false;
    return frame_pixels <= int64_t{gif_pixels_per_byte} * length;
}
