// Picture fixtures from the libraries' encoders and reference decodes from
// their decoders, kept apart from the runtime's adapters.
#include "tests/image/picture_fixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <lodepng.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>  // libstb.so exports the writers too

namespace {

// Packs one RGBA byte quadruple into 0xAARRGGBB: alpha goes to the top byte, then red, green and
// blue. For example, bytes 10, 20, 30, 255 give 0xFF0A141E.
uint32_t word_from_rgba(const uint8_t* p)
{
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// The count is in pixels, not bytes, so count * 4 bytes are read from rgba.
Words words_from_rgba(const uint8_t* rgba, size_t count)
{
    Words words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = word_from_rgba(rgba + i * 4);
    return words;
}

// The manager must stay the first member. libjpeg is handed &manager as its err pointer, and
// jpeg_trap_exit casts that pointer back to the whole JpegTrap to reach escape.
struct JpegTrap {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

// Replaces libjpeg's default error_exit, which would end the process. It jumps back to the setjmp
// in make_jpeg or libjpeg_pixels with value 1, so their cleanup branch runs.
void jpeg_trap_exit(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<JpegTrap*>(common->err)->escape, 1);
}

// Write callback for stbi_write_bmp_to_func, with a Bytes* as context. It may be called several
// times, so each chunk is appended in order.
void append_bytes(void* context, void* data, int size)
{
    Bytes* out = static_cast<Bytes*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// auto_convert 0 makes LodePNG write the colour type set in info_png instead of choosing a smaller
// one. The state is cleaned up here, so callers must not reuse it. The result is empty when
// encoding fails, and out is freed either way.
Bytes encode_png(int width, int height, const Bytes& raw, LodePNGState* state)
{
    state->encoder.auto_convert = 0;
    unsigned char* out = nullptr;
    size_t size = 0;
    Bytes file;
    if (lodepng_encode(&out, &size, raw.data(), width, height, state) == 0)
        file.assign(out, out + size);
    std::free(out);
    lodepng_state_cleanup(state);
    return file;
}

}  // namespace

// Row-major, channels bytes per pixel; the uint8_t casts wrap values modulo 256. One channel uses
// its own grey formula, while more channels copy that many of the four values. For example, in a
// 4x4 picture, pixel (1,0) is left and top, giving 230, 39, 250, 23.
Bytes pattern_pixels(int width, int height, int channels)
{
    Bytes pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels];
            // Blocks of saturated colour with a few fine stripes.
            const bool left = x < width / 2, top = y < height / 2;
            const uint8_t channel_values[4] = {
                static_cast<uint8_t>(left ? 230 : (x % 3 == 0 ? 255 : 20)),
                static_cast<uint8_t>(top ? 30 + 9 * x : 200),
                static_cast<uint8_t>(left == top ? 250 : 15 + 11 * y),
                static_cast<uint8_t>(x * 23 + y * 41),
            };
            if (channels == 1)
                p[0] = static_cast<uint8_t>(x * 17 + y * 29);
            else
                std::memcpy(p, channel_values, channels);
        }
    return pixels;
}

Bytes make_png(int width, int height, int channels, const Bytes& raw)
{
    // Any channel count besides 1 and 3 selects RGBA. Raw and file modes match, so LodePNG copies
    // the bytes without conversion.
    const LodePNGColorType type = channels == 1 ? LCT_GREY : channels == 3 ? LCT_RGB : LCT_RGBA;
    LodePNGState state;
    lodepng_state_init(&state);
    state.info_raw.colortype = type;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = type;
    state.info_png.color.bitdepth = 8;
    return encode_png(width, height, raw, &state);
}

Bytes make_palette_png(int width, int height, const Bytes& indices, const Words& palette)
{
    LodePNGState state;
    lodepng_state_init(&state);
    // The same palette goes into both the raw and the file mode, so each index byte is written
    // through unchanged. Each entry is split from AARRGGBB into red, green, blue and alpha.
    for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
        mode->colortype = LCT_PALETTE;
        mode->bitdepth = 8;
        for (uint32_t entry : palette)
            lodepng_palette_add(mode, entry >> 16 & 255, entry >> 8 & 255, entry & 255, entry >> 24);
    }
    return encode_png(width, height, indices, &state);
}

Bytes make_bmp(int width, int height, int channels, const Bytes& pixels)
{
    Bytes file;
    // The writer's return value is ignored, so a failed write leaves file empty.
    stbi_write_bmp_to_func(append_bytes, &file, width, height, channels, pixels.data());
    return file;
}

Bytes make_jpeg(int width, int height, int channels, const Bytes& pixels, JpegKind kind)
{
    jpeg_compress_struct info{};
    JpegTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jpeg_trap_exit;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Set before the first libjpeg call that can fail. On error the compressor is destroyed, the
    // memory buffer freed and an empty result returned.
    if (setjmp(trap.escape) != 0) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = channels;
    info.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Must follow in_color_space, because the defaults are chosen from it.
    jpeg_set_defaults(&info);
    // Quality 2 without forcing baseline keeps quantisation steps above
    // 255, which only the extended sequential frame (SOF1) can carry.
    jpeg_set_quality(&info, kind == JpegKind::extended ? 2 : 90, kind != JpegKind::extended);
    if (kind == JpegKind::progressive)
        jpeg_simple_progression(&info);
    if (kind == JpegKind::arithmetic)
        info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    // Feeds one row at a time from the top. The const_cast is needed only because JSAMPROW is
    // non-const.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&pixels[static_cast<size_t>(info.next_scanline) * width * channels]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes file(out, out + size);
    std::free(out);
    return file;
}

Words lodepng_pixels(const Bytes& file)
{
    unsigned char* rgba = nullptr;
    unsigned width = 0, height = 0;
    Words words;
    // lodepng_decode32 always yields 8-bit RGBA, whatever the file's colour type.
    if (lodepng_decode32(&rgba, &width, &height, file.data(), file.size()) == 0)
        words = words_from_rgba(rgba, static_cast<size_t>(width) * height);
    std::free(rgba);
    return words;
}

// stb_image is asked for 4 channels. opaque forces alpha to 255. width and height are optional and
// stay untouched when decoding fails.
Words stb_pixels(const Bytes& file, bool opaque, int* width, int* height)
{
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 4);
    if (rgba == nullptr)
        return {};
    Words words = words_from_rgba(rgba, static_cast<size_t>(w) * h);
    stbi_image_free(rgba);
    if (opaque)
        for (uint32_t& word : words)
            word |= 0xFF000000u;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return words;
}

Words libjpeg_pixels(const Bytes& file)
{
    jpeg_decompress_struct info{};
    JpegTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jpeg_trap_exit;
    // Silences warning messages; fatal errors still go through jpeg_trap_exit.
    trap.manager.output_message = [](j_common_ptr) {};
    Bytes rgb;
    if (setjmp(trap.escape) != 0) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // Set between reading the header and starting decompression, so grey files also come out as 3
    // bytes per pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t row_bytes = static_cast<size_t>(info.output_width) * 3;
    rgb.resize(row_bytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &rgb[row_bytes * info.output_scanline];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    Words words(rgb.size() / 3);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    return words;
}

// Starts at 8 to skip the PNG signature. Each chunk is a 4-byte big-endian length, a 4-byte type,
// the data and a 4-byte CRC, hence the step of 12 + length. For example, IHDR at 8 with length 13
// puts the next chunk at 33. The search stops once fewer than 12 bytes remain.
long find_png_chunk(const Bytes& file, const char type[4])
{
    size_t offset = 8;
    while (offset + 12 <= file.size()) {
        const uint32_t length = uint32_t{file[offset]} << 24 | uint32_t{file[offset + 1]} << 16 |
                                uint32_t{file[offset + 2]} << 8 | file[offset + 3];
        if (std::memcmp(&file[offset + 4], type, 4) == 0)
            return static_cast<long>(offset);
        offset += 12 + static_cast<size_t>(length);
    }
    return -1;
}

// Call after editing a chunk's type or data. The CRC covers both, and LodePNG takes the data
// length from the field at offset.
void fix_png_crc(Bytes* file, long offset)
{
    lodepng_chunk_generate_crc(file->data() + offset);
}

Bytes read_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Returns an empty vector if the file cannot be opened.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file_bytes(const std::string& path, const Bytes& bytes)
{
    // trunc replaces any earlier contents, so a shorter file leaves no old tail behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
