// Follows the tables a JPEG defines, segment by segment as stb_image's JPEG
// reader takes them, so that the tables it would overrun or use undefined
// are caught before it reads the file.
//
// Threads: any thread; no state.
#include "runtime/image/picture/stb_guard_jpeg.h"

#include "runtime/image/picture/stb_byte_reader.h"

namespace stb_guard {

namespace {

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

}  // namespace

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

}  // namespace stb_guard
