// Bad picture files: sizes the image record cannot hold, headers that claim
// far more pixels than the file carries, damaged and cut-off files, and every
// input the fuzzer ever crashed on. Each gives a clear result, never a crash.
#include "runtime/core/core_state.h"
#include "runtime/display/screen.h"
#include "runtime/image/image_store.h"
#include "runtime/image/load_image.h"
#include "runtime/image/picture/decode_picture.h"
#include "runtime/image/picture/size_limits.h"
#include "runtime/image/picture/stb_guards.h"
#include "runtime/platform/headless/headless.h"
#include "tests/image/picture_fixtures.h"
#include "tests/support/blank_png.h"

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <lodepng.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string fixture_dir = std::string(TEST_SOURCE_DIR) + "/fixtures/pictures/";

// Decodes a private heap copy of exactly the given bytes, so that a sanitizer
// build reports any read past them.
DecodedPicture decode_copy(const uint8_t* bytes, size_t length)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
    if (length)
        std::memcpy(copy.get(), bytes, length);
    DecodedPicture picture;
    decode_picture(copy.get(), static_cast<int32_t>(length), &picture);
    return picture;
}

void put_u16_le(Bytes* file, size_t at, uint32_t value)
{
    (*file)[at] = value & 255;
    (*file)[at + 1] = value >> 8 & 255;
}

void put_u32_le(Bytes* file, size_t at, uint32_t value)
{
    put_u16_le(file, at, value & 0xFFFF);
    put_u16_le(file, at + 2, value >> 16);
}

void put_u16_be(Bytes* file, size_t at, uint32_t value)
{
    (*file)[at] = value >> 8 & 255;
    (*file)[at + 1] = value & 255;
}

// Offset of the first JPEG frame header (SOFn) marker.
size_t find_frame_header(const Bytes& jpeg)
{
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            return i;
    return 0;
}

TEST(PictureSizeAllowed, SidesAndDensity)
{
    struct Case {
        int64_t width, height;
        int32_t file_length, pixels_per_byte;
        bool allowed;
    };
    const Case cases[] = {
        {1, 1, 1, bmp_pixels_per_byte, true},
        {65535, 1, 100, png_pixels_per_byte, true},
        {65536, 1, 100, png_pixels_per_byte, false},
        {1, 65536, 100, png_pixels_per_byte, false},
        {0, 10, 100, png_pixels_per_byte, false},
        {10, -1, 100, png_pixels_per_byte, false},
        {8, 1, 1, bmp_pixels_per_byte, true},  // the densest a byte may be
        {9, 1, 1, bmp_pixels_per_byte, false},
        {512, 1024, 1024, jpeg_pixels_per_byte, true},
        {513, 1024, 1024, jpeg_pixels_per_byte, false},
        {5, 5, 0, png_pixels_per_byte, false},
        // 2^26 pixels at most, whatever the file's length allows.
        {8192, 8192, INT32_MAX, run_length_pixels_per_byte, true},
        {8193, 8192, INT32_MAX, run_length_pixels_per_byte, false},
        {16384, 4096, INT32_MAX, run_length_pixels_per_byte, true},
        {16384, 4097, INT32_MAX, run_length_pixels_per_byte, false},
        {65535, 1024, INT32_MAX, png_pixels_per_byte, true},
        {65535, 1025, INT32_MAX, png_pixels_per_byte, false},
        {20000, 20000, 48685, png_pixels_per_byte, false},
        {65535, 65535, INT32_MAX, run_length_pixels_per_byte, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_size_allowed(c.width, c.height, c.file_length, c.pixels_per_byte), c.allowed)
            << c.width << "x" << c.height << " from " << c.file_length << " bytes at " << c.pixels_per_byte;
}

class PictureLimitsTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        const ImageHandle screen = new_image(640, 480, 32, new_image_mode_given);
        select_screen(screen, 0, 0, 0, 0, select_screen_first_given);
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("picture_limits_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }

    void TearDown() override
    {
        RuntimeTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

    ImageHandle load(const Bytes& file)
    {
        const std::string path = (dir_ / "picture").string();
        write_file_bytes(path, file);
        TextString name;
        name.owned = path;
        name.length = static_cast<int32_t>(path.size());
        return load_image(name, 32, load_image_mode_given);
    }

    std::filesystem::path dir_;
};

TEST_F(PictureLimitsTest, SidesBeyondTheRecordsSixteenBitsAreRefused)
{
    const ImageHandle widest = load(make_png(65535, 1, 1, Bytes(65535, 7)));
    ASSERT_LT(widest, -1);
    EXPECT_EQ(resolve_image(widest)->width, 65535);
    EXPECT_EQ(load(make_png(65536, 1, 1, Bytes(65536, 7))), -1);
    EXPECT_EQ(load(make_png(1, 65536, 1, Bytes(65536, 7))), -1);
    EXPECT_EQ(load(make_bmp(65536, 1, 3, Bytes(65536 * 3, 7))), -1);
    EXPECT_EQ(core.pending_error.load(), 0);
}

TEST_F(PictureLimitsTest, TheDensestLegitimateFileStillLoads)
{
    // A blank 1-bit PNG: deflate near its limit over the smallest pixels.
    LodePNGState state;
    lodepng_state_init(&state);
    state.info_raw.colortype = state.info_png.color.colortype = LCT_GREY;
    state.info_raw.bitdepth = state.info_png.color.bitdepth = 1;
    state.encoder.auto_convert = 0;
    const Bytes raw(4096 / 8 * 4096, 0);
    unsigned char* out = nullptr;
    size_t size = 0;
    ASSERT_EQ(lodepng_encode(&out, &size, raw.data(), 4096, 4096, &state), 0u);
    const Bytes file(out, out + size);
    std::free(out);
    lodepng_state_cleanup(&state);
    const ImageHandle handle = load(file);
    ASSERT_LT(handle, -1);
    EXPECT_EQ(resolve_image(handle)->words()[4096 * 4096 - 1], 0xFF000000u);
}

// Headers rewritten to claim tens of thousands of pixels a side over a few
// hundred bytes of data: refused before any decoder allocates for them.
TEST_F(PictureLimitsTest, HeadersClaimingMorePixelsThanTheFileHoldsAreRefused)
{
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes png = make_png(8, 8, 3, pattern_pixels(8, 8, 3));
    const long ihdr = find_png_chunk(png, "IHDR");
    png[ihdr + 8] = 0, png[ihdr + 9] = 0, png[ihdr + 10] = 0xEA, png[ihdr + 11] = 0x60;   // width 60,000
    png[ihdr + 12] = 0, png[ihdr + 13] = 0, png[ihdr + 14] = 0xEA, png[ihdr + 15] = 0x60;  // height 60,000
    fix_png_crc(&png, ihdr);

    Bytes baseline = make_jpeg(16, 16, 3, pattern_pixels(16, 16, 3), JpegKind::baseline);
    Bytes progressive = make_jpeg(16, 16, 3, pattern_pixels(16, 16, 3), JpegKind::progressive);
    Bytes grey = make_jpeg(16, 16, 1, pattern_pixels(16, 16, 1), JpegKind::baseline);
    for (Bytes* jpeg : {&baseline, &progressive, &grey}) {
        const size_t sof = find_frame_header(*jpeg);
        ASSERT_NE(sof, 0u);
        put_u16_be(jpeg, sof + 5, 30000);  // height
        put_u16_be(jpeg, sof + 7, 30000);  // width
    }

    Bytes bmp = make_bmp(8, 8, 3, pattern_pixels(8, 8, 3));
    put_u32_le(&bmp, 18, 30000);
    put_u32_le(&bmp, 22, 30000);

    Bytes gif = read_file_bytes(fixture_dir + "halves.gif");
    put_u16_le(&gif, 6, 40000);
    put_u16_le(&gif, 8, 40000);

    // A frame as large as a screen the ceiling allows, over a few bytes.
    Bytes gif_frame = read_file_bytes(fixture_dir + "halves.gif");
    put_u16_le(&gif_frame, 6, 8000);
    put_u16_le(&gif_frame, 8, 8000);
    ASSERT_EQ(gif_frame[0x21], 0x2C);  // the frame's descriptor
    put_u16_le(&gif_frame, 0x21 + 5, 8000);
    put_u16_le(&gif_frame, 0x21 + 7, 8000);

    Bytes tga = read_file_bytes(fixture_dir + "ramp.tga");
    put_u16_le(&tga, 12, 40000);
    put_u16_le(&tga, 14, 40000);

    const Case cases[] = {{"PNG", png},         {"baseline JPEG", baseline}, {"progressive JPEG", progressive},
                          {"grey JPEG", grey}, {"BMP", bmp},                {"GIF", gif},   {"GIF frame", gif_frame},
                          {"TGA", tga}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(c.file), -1);
        EXPECT_EQ(core.pending_error.load(), 0);
    }
}

// A GIF codes only its frames: a small frame on a large logical screen is a
// sound picture, the rest of the screen left clear.
TEST_F(PictureLimitsTest, ASmallFrameOnALargeGifScreenLoads)
{
    const Bytes small = read_file_bytes(fixture_dir + "halves.gif");
    int frame_width = 0, frame_height = 0;
    const Words frame = stb_pixels(small, false, &frame_width, &frame_height);
    ASSERT_EQ(frame_width, 12);
    ASSERT_EQ(frame_height, 7);
    Bytes large = small;
    put_u16_le(&large, 6, 4000);
    put_u16_le(&large, 8, 4000);
    const ImageHandle handle = load(large);
    ASSERT_LT(handle, -1);
    const ImageRecord* record = resolve_image(handle);
    ASSERT_EQ(record->width, 4000);
    ASSERT_EQ(record->height, 4000);
    const uint32_t* words = record->words();
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x)
            ASSERT_EQ(words[y * 4000 + x], frame[static_cast<size_t>(y * frame_width + x)]) << x << "," << y;
    EXPECT_EQ(words[12], 0u);
    EXPECT_EQ(words[4000 * 4000 - 1], 0u);
}

// A TGA's 18-byte header: no identification field, pixels from the bottom
// row up.
Bytes tga_file(int type, int width, int height, int bits, const Bytes& palette, const Bytes& pixels)
{
    const int palette_entries = static_cast<int>(palette.size() / 3);
    Bytes file(18, 0);
    file[1] = palette.empty() ? 0 : 1;
    file[2] = static_cast<uint8_t>(type);
    put_u16_le(&file, 5, static_cast<uint32_t>(palette_entries));
    file[7] = palette.empty() ? 0 : 24;
    put_u16_le(&file, 12, static_cast<uint32_t>(width));
    put_u16_le(&file, 14, static_cast<uint32_t>(height));
    file[16] = static_cast<uint8_t>(bits);
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

Bytes pnm_file(const std::string& header, const Bytes& samples)
{
    Bytes file(header.begin(), header.end());
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

// A 1-bit BMP, every pixel black: 8 pixels a byte, the densest a BMP is.
Bytes blank_bmp(int width, int height)
{
    const uint32_t row_bytes = (static_cast<uint32_t>(width) + 31) / 32 * 4;
    const uint32_t data_at = 14 + 40 + 2 * 4;
    Bytes file(data_at + row_bytes * static_cast<uint32_t>(height), 0);
    file[0] = 'B', file[1] = 'M';
    put_u32_le(&file, 2, static_cast<uint32_t>(file.size()));
    put_u32_le(&file, 10, data_at);
    put_u32_le(&file, 14, 40);
    put_u32_le(&file, 18, static_cast<uint32_t>(width));
    put_u32_le(&file, 22, static_cast<uint32_t>(height));
    put_u16_le(&file, 26, 1);  // planes
    put_u16_le(&file, 28, 1);  // bits per pixel
    put_u32_le(&file, 46, 2);  // palette entries: black, then white
    put_u32_le(&file, 58, 0xFFFFFF);
    return file;
}

// A run-length grey TGA, every pixel black: runs of 128, the longest.
Bytes blank_tga(int width, int height)
{
    Bytes runs;
    for (int64_t left = int64_t{width} * height; left > 0; left -= 128) {
        runs.push_back(static_cast<uint8_t>(0x80 | (std::min<int64_t>(left, 128) - 1)));
        runs.push_back(0);
    }
    return tga_file(11, width, height, 8, {}, runs);
}

// A 16 x 16 JPEG whose frame header claims width x height, carried by
// comment segments to a length whose density allows the claim.
Bytes jpeg_claiming(JpegKind kind, int width, int height)
{
    Bytes jpeg = make_jpeg(16, 16, 3, pattern_pixels(16, 16, 3), kind);
    const size_t sof = find_frame_header(jpeg);
    put_u16_be(&jpeg, sof + 5, static_cast<uint32_t>(height));
    put_u16_be(&jpeg, sof + 7, static_cast<uint32_t>(width));
    for (int i = 0; i < 3; ++i) {
        Bytes comment(4 + 50000, 0);
        comment[0] = 0xFF, comment[1] = 0xFE;
        put_u16_be(&comment, 2, 2 + 50000);
        jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
    }
    return jpeg;
}

Bytes gif_screen(int width, int height)
{
    Bytes gif = read_file_bytes(fixture_dir + "halves.gif");
    put_u16_le(&gif, 6, static_cast<uint32_t>(width));
    put_u16_le(&gif, 8, static_cast<uint32_t>(height));
    return gif;
}

// A file of each format just over the ceiling of 2^26 pixels, dense enough
// for its format's pixels per byte (whole pictures; for JPEG and GIF a header
// claim that the file's length allows): refused from the header, where the
// same file made small loads.
TEST_F(PictureLimitsTest, PicturesOverThePixelCeilingAreRefusedInEveryFormat)
{
    struct Case {
        const char* what;
        Bytes (*make)(int width, int height);
    };
    const Case cases[] = {
        {"PNG", [](int w, int h) { return blank_png(static_cast<uint32_t>(w), static_cast<uint32_t>(h)); }},
        {"BMP", blank_bmp},
        {"baseline JPEG", [](int w, int h) { return jpeg_claiming(JpegKind::baseline, w, h); }},
        {"progressive JPEG", [](int w, int h) { return jpeg_claiming(JpegKind::progressive, w, h); }},
        {"TGA", blank_tga},
        {"GIF", gif_screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageHandle small = load(c.make(16, 16));
        ASSERT_LT(small, -1);
        EXPECT_EQ(resolve_image(small)->width, 16);
        EXPECT_EQ(load(c.make(8193, 8192)), -1);
        EXPECT_EQ(core.pending_error.load(), 0);
    }
}

// stb_image hands back pictures whose data ran out, filled with whatever its
// block held; a file cut short at a third, at two thirds or by its last byte
// must give -1 instead.
TEST_F(PictureLimitsTest, TgaAndPnmFilesCutShortGiveMinusOne)
{
    Bytes indices(10 * 6);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint8_t>(i % 3);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"TGA, 24-bit", tga_file(2, 10, 6, 24, {}, pattern_pixels(10, 6, 3))},
        {"TGA, 32-bit", tga_file(2, 10, 6, 32, {}, pattern_pixels(10, 6, 4))},
        {"TGA, grey", tga_file(3, 10, 6, 8, {}, pattern_pixels(10, 6, 1))},
        {"TGA, palette", tga_file(1, 10, 6, 8, {0, 0, 255, 0, 255, 0, 255, 0, 0}, indices)},
        {"TGA, run-length", read_file_bytes(fixture_dir + "ramp.tga")},
        {"PGM", pnm_file("P5 10 6 255\n", pattern_pixels(10, 6, 1))},
        {"PPM", pnm_file("P6\n# made by hand\n10 6\n255\n", pattern_pixels(10, 6, 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t n = c.file.size();
        EXPECT_LT(load(c.file), -1) << "the whole file loads";
        for (size_t cut : {n / 3, 2 * n / 3, n - 1}) {
            EXPECT_EQ(load(Bytes(c.file.begin(), c.file.begin() + static_cast<long>(cut))), -1)
                << "cut to " << cut << " of " << n << " bytes";
            EXPECT_EQ(core.pending_error.load(), 0);
        }
    }
}

// stb_image 2.27 reads past its own block on these and takes their bytes in
// the wrong order.
TEST_F(PictureLimitsTest, SixteenBitPnmFilesAreRefused)
{
    const std::string pgm = "P5 2 1 65535\n\x12\x34\xFF\xFF", ppm = "P6 1 1 65535\n\x10\x01\x20\x02\x30\x03";
    EXPECT_EQ(load(Bytes(pgm.begin(), pgm.end())), -1);
    EXPECT_EQ(load(Bytes(ppm.begin(), ppm.end())), -1);
}

TEST_F(PictureLimitsTest, DamagedPngGivesMinusOne)
{
    const Bytes png = make_png(16, 16, 4, pattern_pixels(16, 16, 4));
    const long idat = find_png_chunk(png, "IDAT");
    ASSERT_GT(idat, 0);
    // Cut inside the compressed data: neither LodePNG nor stb_image decodes.
    EXPECT_EQ(load(Bytes(png.begin(), png.begin() + idat + 8 + 20)), -1);
    // Compressed data overwritten: the zlib stream is broken for both.
    Bytes scrambled = png;
    for (size_t i = static_cast<size_t>(idat) + 8; i < static_cast<size_t>(idat) + 30; ++i)
        scrambled[i] = 0xFF;
    fix_png_crc(&scrambled, idat);
    EXPECT_EQ(load(scrambled), -1);
    EXPECT_EQ(core.pending_error.load(), 0);
}

// Every prefix of every kind of file: cut-off files decode or fail cleanly.
TEST(PictureDecodeTest, EveryPrefixOfEachFormatDecodesOrFailsCleanly)
{
    const Bytes rgb = pattern_pixels(19, 11, 3);
    const Bytes files[] = {
        make_png(19, 11, 3, rgb),
        make_palette_png(3, 2, {0, 1, 0, 1, 1, 0}, {0xFF000000u, 0x80FFFFFFu}),
        make_bmp(19, 11, 3, rgb),
        make_bmp(19, 11, 4, pattern_pixels(19, 11, 4)),
        make_jpeg(19, 11, 3, rgb, JpegKind::baseline),
        make_jpeg(19, 11, 3, rgb, JpegKind::progressive),
        make_jpeg(19, 11, 1, pattern_pixels(19, 11, 1), JpegKind::baseline),
        read_file_bytes(fixture_dir + "halves.gif"),
        read_file_bytes(fixture_dir + "ramp.tga"),
    };
    for (const Bytes& file : files) {
        ASSERT_FALSE(file.empty());
        for (size_t length = 0; length <= file.size(); ++length) {
            const DecodedPicture picture = decode_copy(file.data(), length);
            if (picture.decoded()) {
                EXPECT_TRUE(picture_size_allowed(picture.width, picture.height, static_cast<int32_t>(length),
                                                 pic_pixels_per_byte));
                EXPECT_NE(picture.pixels.get(), nullptr);
            }
        }
        EXPECT_TRUE(decode_copy(file.data(), file.size()).decoded());
    }
}

// A one-row Radiance picture, 8 pixels wide, each channel one run.
Bytes radiance_picture(uint8_t first_count)
{
    const char scanline[] = {2, 2, 0, 8, static_cast<char>(first_count), static_cast<char>(200),
                             static_cast<char>(0x88), 100, static_cast<char>(0x88), 50,
                             static_cast<char>(0x88), static_cast<char>(129)};
    const std::string file =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n" + std::string(scanline, sizeof scanline);
    return Bytes(file.begin(), file.end());
}

// The faults of the packaged stb_image that the fuzzer found: the inputs
// are refused before stb_image sees them, and files like them that are
// sound still decode.
TEST(PictureDecodeTest, InputsThatFaultStbImageAreKeptFromIt)
{
    for (const char* name : {"pnm16_widened_by_8bit_converter.pgm", "jpeg_huffman_counts_over_256.jpg",
                             "jpeg_scan_uses_undefined_huffman_table.jpg", "radiance_zero_run_count.hdr",
                             "pnm_width_overflows_int.ppm", "png_data_chunk_claims_2gb.png"}) {
        SCOPED_TRACE(name);
        const Bytes file = read_file_bytes(fixture_dir + "crashes/" + name);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(stb_would_misread(file.data(), static_cast<int32_t>(file.size())));
        EXPECT_FALSE(decode_copy(file.data(), file.size()).decoded());
    }
    const Bytes sound_radiance = radiance_picture(0x88), looping_radiance = radiance_picture(0);
    EXPECT_FALSE(stb_would_misread(sound_radiance.data(), static_cast<int32_t>(sound_radiance.size())));
    const DecodedPicture radiance = decode_copy(sound_radiance.data(), sound_radiance.size());
    ASSERT_TRUE(radiance.decoded());
    EXPECT_EQ(radiance.width, 8);
    EXPECT_TRUE(stb_would_misread(looping_radiance.data(), static_cast<int32_t>(looping_radiance.size())));
    // Cut off inside the runs: stb_image would read zeros there for ever.
    const Bytes cut(sound_radiance.begin(), sound_radiance.end() - 4);
    EXPECT_TRUE(stb_would_misread(cut.data(), static_cast<int32_t>(cut.size())));

    for (JpegKind kind : {JpegKind::baseline, JpegKind::progressive, JpegKind::extended}) {
        const Bytes jpeg = make_jpeg(19, 11, 3, pattern_pixels(19, 11, 3), kind);
        EXPECT_FALSE(stb_would_misread(jpeg.data(), static_cast<int32_t>(jpeg.size())));
    }
}

TEST(PictureDecodeTest, DensityFollowsTheFormatStbImageWillRead)
{
    struct Case {
        std::string start;
        int32_t pixels_per_byte;
    };
    const Case cases[] = {
        {std::string("\xFF\xFF\xD8\xFF", 4), jpeg_pixels_per_byte},
        {std::string("\x89PNG\r\n\x1A\n", 8), png_pixels_per_byte},
        {"BM\x10\x00", bmp_pixels_per_byte},
        {"GIF89a\x01\x00", gif_pixels_per_byte},
        {std::string("\x53\x80\xF6\x34", 4), pic_pixels_per_byte},
        {"P5 1 1 255\n", run_length_pixels_per_byte},
        {"#?RADIANCE\n", run_length_pixels_per_byte},
        {std::string("\x00\x00\x0A\x00", 4), run_length_pixels_per_byte},
    };
    for (const Case& c : cases) {
        const Bytes start(c.start.begin(), c.start.end());
        EXPECT_EQ(stb_pixels_per_byte(start.data(), static_cast<int32_t>(start.size())), c.pixels_per_byte)
            << c.start;
    }
}

// Inputs that once crashed the fuzzing harness, kept so they stay fixed.
TEST(PictureDecodeTest, FuzzerCrashInputsStayFixed)
{
    const std::filesystem::path folder = fixture_dir + "crashes";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes file = read_file_bytes(entry.path().string());
        const DecodedPicture picture = decode_copy(file.data(), file.size());
        if (picture.decoded()) {
            EXPECT_TRUE(picture_size_allowed(picture.width, picture.height, static_cast<int32_t>(file.size()),
                                             pic_pixels_per_byte));
        }
    }
}

}  // namespace
