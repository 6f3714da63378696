// The PNG file: signature, IHDR, one IDAT with the zlib stream of the
// filtered rows, IEND; chunk CRCs by ISA-L.
#include "recorder/png_writer.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t filter_up = 2;

// Per-thread working memory, kept between frames: the compressor's state is
// large (tens of kilobytes) and its level buffer larger.
struct PngScratch {
    isal_zstream stream;
    std::vector<uint8_t> level_buffer = std::vector<uint8_t>(ISAL_DEF_LVL1_DEFAULT);
    std::vector<uint8_t> rows;  // filter byte + filtered row, for every row
    std::vector<uint8_t> file;  // the whole PNG
};

PngScratch& scratch()
{
    thread_local std::unique_ptr<PngScratch> own = std::make_unique<PngScratch>();
    return *own;
}

void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Appends the chunk's length and type; its data follows, then end_chunk.
size_t begin_chunk(std::vector<uint8_t>& out, const char type[4], uint32_t length)
{
    put_u32(out, length);
    size_t start = out.size();
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(type[i]));
    return start;
}

void end_chunk(std::vector<uint8_t>& out, size_t start)
{
    put_u32(out, crc32_gzip_refl(0, out.data() + start, out.size() - start));
}

// Each row minus the row above it, byte by byte; the first row as it is
// (the row above counts as zeros).
void filter_rows(const Picture& picture, std::vector<uint8_t>& rows)
{
    size_t stride = static_cast<size_t>(picture.width) * 3;
    rows.resize((stride + 1) * static_cast<size_t>(picture.height));
    const uint8_t* above = nullptr;
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.rgb.data() + stride * static_cast<size_t>(y);
        uint8_t* out = rows.data() + (stride + 1) * static_cast<size_t>(y);
        *out++ = filter_up;
        if (above) {
            for (size_t i = 0; i < stride; ++i)
                out[i] = static_cast<uint8_t>(row[i] - above[i]);
        } else {
            for (size_t i = 0; i < stride; ++i)
                out[i] = row[i];
        }
        above = row;
    }
}

// Compresses rows as a zlib stream onto the end of out; false on failure.
bool compress_rows(PngScratch& s, std::vector<uint8_t>& out)
{
    size_t start = out.size();
    // Stored blocks are the worst case: 5 bytes per 64 KiB, plus the zlib
    // header and checksum.
    size_t bound = s.rows.size() + s.rows.size() / 16000 * 5 + 1024;
    out.resize(start + bound);
    isal_zstream& stream = s.stream;
    isal_deflate_init(&stream);
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    stream.level = 1;
    stream.level_buf = s.level_buffer.data();
    stream.level_buf_size = static_cast<uint32_t>(s.level_buffer.size());
    stream.gzip_flag = IGZIP_ZLIB;
    stream.next_in = s.rows.data();
    stream.avail_in = static_cast<uint32_t>(s.rows.size());
    stream.next_out = out.data() + start;
    stream.avail_out = static_cast<uint32_t>(bound);
    if (isal_deflate(&stream) != COMP_OK || stream.internal_state.state != ZSTATE_END)
        return false;
    out.resize(start + stream.total_out);
    return true;
}

bool encode(const Picture& picture, PngScratch& s)
{
    std::vector<uint8_t>& out = s.file;
    out.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    size_t chunk = begin_chunk(out, "IHDR", 13);
    put_u32(out, static_cast<uint32_t>(picture.width));
    put_u32(out, static_cast<uint32_t>(picture.height));
    out.push_back(8);  // bits per channel
    out.push_back(2);  // colour type: RGB
    out.push_back(0);  // deflate
    out.push_back(0);  // adaptive filtering
    out.push_back(0);  // not interlaced
    end_chunk(out, chunk);

    filter_rows(picture, s.rows);
    size_t length_at = out.size();
    chunk = begin_chunk(out, "IDAT", 0);
    if (!compress_rows(s, out))
        return false;
    uint32_t length = static_cast<uint32_t>(out.size() - chunk - 4);
    for (int i = 0; i < 4; ++i)
        out[length_at + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    end_chunk(out, chunk);

    chunk = begin_chunk(out, "IEND", 0);
    end_chunk(out, chunk);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const Picture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3)
        return false;
    PngScratch& s = scratch();
    if (!encode(picture, s))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(s.file.data(), 1, s.file.size(), file) == s.file.size();
    return std::fclose(file) == 0 && written;
}
