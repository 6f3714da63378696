// The PNG file: signature, IHDR, one IDAT with the zlib stream of the
// filtered rows, IEND; chunk CRCs by ISA-L.
#include "recorder/png_writer.h"

#include "recorder/output_file.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t filter_up = 2;

// Per-thread working memory, kept between frames: the compressor's state is
// large (tens of kilobytes).
struct PngScratch {
    isal_zstream stream;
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

// Each pixel's red, green and blue minus those of the pixel above (zeros
// above the first row), in one pass from the stored blue-green-red-alpha
// bytes; a blank screen gives zeros throughout.
void filter_rows(const ScreenCopy& screen, std::vector<uint8_t>& rows)
{
    size_t width = static_cast<size_t>(screen.width);
    size_t stride = width * 3;
    rows.resize((stride + 1) * static_cast<size_t>(screen.height));
    if (screen.blank) {
        std::fill(rows.begin(), rows.end(), uint8_t{0});
        for (int32_t y = 0; y < screen.height; ++y)
            rows[(stride + 1) * static_cast<size_t>(y)] = filter_up;
        return;
    }
    for (int32_t y = 0; y < screen.height; ++y) {
        const uint8_t* row = screen.bgra.data() + width * 4 * static_cast<size_t>(y);
        const uint8_t* above = y > 0 ? row - width * 4 : nullptr;
        uint8_t* out = rows.data() + (stride + 1) * static_cast<size_t>(y);
        *out++ = filter_up;
        if (above) {
            for (size_t x = 0; x < width; ++x) {
                out[x * 3] = static_cast<uint8_t>(row[x * 4 + 2] - above[x * 4 + 2]);
                out[x * 3 + 1] = static_cast<uint8_t>(row[x * 4 + 1] - above[x * 4 + 1]);
                out[x * 3 + 2] = static_cast<uint8_t>(row[x * 4] - above[x * 4]);
            }
        } else {
            for (size_t x = 0; x < width; ++x) {
                out[x * 3] = row[x * 4 + 2];
                out[x * 3 + 1] = row[x * 4 + 1];
                out[x * 3 + 2] = row[x * 4];
            }
        }
    }
}

// Compresses rows as a zlib stream onto the end of out; false on failure.
bool compress_rows(PngScratch& s, std::vector<uint8_t>& out)
{
    size_t start = out.size();
    // Stored blocks are the worst case: 5 bytes for each block of up to 64
    // KiB, plus the zlib header and checksum; this leaves room to spare.
    size_t bound = s.rows.size() + s.rows.size() / 16000 * 5 + 1024;
    out.resize(start + bound);
    // A clean slate for every frame, so that the bytes depend on this frame
    // alone. Level 0: levels 1 and up build their Huffman tables per stream
    // and now and then (a few frames in ten thousand) chose other, equally
    // valid, bytes for the same frame from one run to the next; level 0's
    // fixed tables give the same bytes every time, as fast, a fifth larger.
    isal_zstream& stream = s.stream;
    std::memset(&stream, 0, sizeof stream);
    isal_deflate_init(&stream);
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    stream.level = 0;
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

bool encode(const ScreenCopy& screen, PngScratch& s)
{
    std::vector<uint8_t>& out = s.file;
    out.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    size_t chunk = begin_chunk(out, "IHDR", 13);
    put_u32(out, static_cast<uint32_t>(screen.width));
    put_u32(out, static_cast<uint32_t>(screen.height));
    out.push_back(8);  // bits per channel
    out.push_back(2);  // colour type: RGB
    out.push_back(0);  // deflate
    out.push_back(0);  // adaptive filtering
    out.push_back(0);  // not interlaced
    end_chunk(out, chunk);

    filter_rows(screen, s.rows);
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

bool write_png(const std::string& path, const ScreenCopy& screen, int* error)
{
    *error = EINVAL;
    if (screen.width <= 0 || screen.height <= 0 ||
        (!screen.blank &&
         screen.bgra.size() != static_cast<size_t>(screen.width) * screen.height * 4))
        return false;
    PngScratch& s = scratch();
    if (!encode(screen, s))
        return false;
    std::FILE* file = create_output_file(path);
    if (!file) {
        *error = errno;
        return false;
    }
    bool written = std::fwrite(s.file.data(), 1, s.file.size(), file) == s.file.size();
    if (!written)
        *error = errno;
    if (std::fclose(file) != 0 && written) {
        *error = errno;
        written = false;
    }
    // A cut-off frame is no frame.
    if (!written)
        unlink(path.c_str());
    return written;
}
