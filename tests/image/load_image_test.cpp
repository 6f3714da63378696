// load_image: each kind of file reaches the decoder its first bytes call for
// (or the fallback), and the image holds exactly that decoder's pixels; the
// mode checks and the soft failures.
#include "runtime/core/core_state.h"
#include "runtime/core/errors.h"
#include "runtime/display/screen.h"
#include "runtime/image/image_store.h"
#include "runtime/image/load_image.h"
#include "runtime/platform/headless/headless.h"
#include "tests/image/picture_fixtures.h"
#if TEST_HAS_FIFOS
#include "tests/support/fifo.h"
#endif

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The fixture folder is found from TEST_SOURCE_DIR.
const std::string fixture_dir = std::string(TEST_SOURCE_DIR) + "/fixtures/pictures/";

// Wraps a path as a TextString with the path owned and its length in bytes.
TextString name_of(const std::string& path)
{
    TextString name;
    name.owned = path;
    name.length = static_cast<int32_t>(path.size());
    return name;
}

class LoadImageTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        // One temporary folder per test, named after it, so files written by different tests stay
        // apart.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("load_image_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }

    void TearDown() override
    {
        RuntimeTest::TearDown();
        // The folder is removed after the runtime's own teardown.
        std::filesystem::remove_all(dir_);
    }

    // A 32-bit screen as the destination, as the demo makes before loading.
    void select_32bit_screen()
    {
        const ImageHandle screen = new_image(640, 480, 32, new_image_mode_given);
        select_screen(screen, 0, 0, 0, 0, select_screen_first_given);
        // An ASSERT in this void helper ends only the helper; the test goes on with a recorded
        // failure.
        ASSERT_FALSE(error_pending());
    }

    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = (dir_ / name).string();
        write_file_bytes(path, bytes);
        return path;
    }

    // The pixels of a loaded image, checking its record on the way.
    static Words pixels_of(ImageHandle handle, int width, int height)
    {
        // An unresolvable handle gives an empty vector, so the caller's comparison fails instead
        // of reading a null record.
        const ImageRecord* record = resolve_image(handle);
        if (record == nullptr)
            return {};
        EXPECT_EQ(record->width, width);
        EXPECT_EQ(record->height, height);
        // Loaded images are mode 32 with the default white foreground, not the destination's
        // settings.
        EXPECT_EQ(record->mode, 32);
        EXPECT_EQ(record->foreground, 0xFFFFFFFFu);
        const uint32_t* words = record->words();
        return Words(words, words + static_cast<size_t>(record->width) * record->height);
    }

    static int images_in_use()
    {
        int count = 0;
        // Counts the slots in use, so a call that fails can be checked to leave no image behind.
        for (int32_t slot = 0; slot < image_store.slot_count; ++slot)
            count += image_store.slot(slot).in_use;
        return count;
    }

    std::filesystem::path dir_;
};

// The same 24-bit BMP stored top-down: a negative height, rows reversed.
Bytes top_down_bmp(const Bytes& bottom_up, int width, int height)
{
    // A 54-byte header, then rows padded to 4 bytes: 21 pixels * 3 = 63 bytes, padded to 64.
    const size_t header = 54, row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    Bytes file(bottom_up.begin(), bottom_up.begin() + header);
    const uint32_t negative = static_cast<uint32_t>(-height);
    for (int i = 0; i < 4; ++i)
        file[22 + i] = static_cast<uint8_t>(negative >> (8 * i));
    // Rows are copied from the last stored to the first, reversing their order.
    for (int y = height - 1; y >= 0; --y) {
        const auto start = bottom_up.begin() + static_cast<std::ptrdiff_t>(header + row * y);
        file.insert(file.end(), start, start + static_cast<std::ptrdiff_t>(row));
    }
    return file;
}

struct Route {
    const char* what;
    std::string file;
    Bytes bytes;
    // Compared with 'expected' where it is not empty, so two decoders that agree cannot hide a
    // wrong route.
    Words expected;  // what the routed decoder gives on its own
    Words other;     // what another decoder gives, where it differs
    int width, height;
};

TEST_F(LoadImageTest, EachFileGivesExactlyThePixelsOfItsRoutedDecoder)
{
    select_32bit_screen();
    const int w = 21, h = 13;
    const Bytes rgb = pattern_pixels(w, h, 3), rgba = pattern_pixels(w, h, 4), grey = pattern_pixels(w, h, 1);
    Bytes indices(static_cast<size_t>(w) * h);
    // Indices cycle 0, 1, 2 over three palette entries with alpha 0x00, 0x80 and 0xFF.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint8_t>(i % 3);
    const Words palette = {0x00FF0000u, 0x8000FF00u, 0xFF0000FFu};

    const Bytes png_rgb = make_png(w, h, 3, rgb), png_rgba = make_png(w, h, 4, rgba);
    const Bytes png_grey = make_png(w, h, 1, grey), png_palette = make_palette_png(w, h, indices, palette);
    const Bytes bmp24 = make_bmp(w, h, 3, rgb), bmp32 = make_bmp(w, h, 4, rgba);
    const Bytes bmp24_top_down = top_down_bmp(bmp24, w, h);
    // stb gives the same pixels for both files, so the top-down file is a true equivalent of the
    // bottom-up one.
    ASSERT_EQ(stb_pixels(bmp24_top_down, true), stb_pixels(bmp24, true));
    Bytes bmp32_bad_size = bmp32;
    // Flips the low bit of byte 2, in the BMP header's file-size field.
    bmp32_bad_size[2] ^= 0x01;
    const Bytes jpeg_colour = make_jpeg(w, h, 3, rgb, JpegKind::baseline);
    const Bytes jpeg_grey = make_jpeg(w, h, 1, grey, JpegKind::baseline);
    const Bytes jpeg_progressive = make_jpeg(w, h, 3, rgb, JpegKind::progressive);
    const Bytes jpeg_extended = make_jpeg(w, h, 3, rgb, JpegKind::extended);
    // The extended file must hold the JPEG SOF1 marker bytes 0xFF 0xC1.
    ASSERT_NE(std::string(jpeg_extended.begin(), jpeg_extended.end()).find("\xFF\xC1"), std::string::npos);
    // LodePNG refuses a chunk whose CRC is wrong; stb_image does not check it.
    Bytes png_bad_crc = png_rgb;
    // Corrupts a byte in the IEND chunk's CRC.
    png_bad_crc[static_cast<size_t>(find_png_chunk(png_bad_crc, "IEND")) + 8] ^= 0xFF;
    // LodePNG gives nothing for it, so the route expects stb's pixels.
    ASSERT_TRUE(lodepng_pixels(png_bad_crc).empty());
    const Bytes gif = read_file_bytes(fixture_dir + "halves.gif");
    const Bytes tga = read_file_bytes(fixture_dir + "ramp.tga");
    int gif_w = 0, gif_h = 0, tga_w = 0, tga_h = 0;

    const Route routes[] = {
        {"RGB PNG", "rgb.png", png_rgb, lodepng_pixels(png_rgb), {}, w, h},
        {"RGBA PNG", "rgba.png", png_rgba, lodepng_pixels(png_rgba), {}, w, h},
        {"grey PNG", "grey.png", png_grey, lodepng_pixels(png_grey), {}, w, h},
        {"palette PNG with transparency", "palette.png", png_palette, lodepng_pixels(png_palette), {}, w, h},
        {"PNG named .jpg", "photo.jpg", png_rgb, lodepng_pixels(png_rgb), {}, w, h},
        {"PNG LodePNG refuses", "bad_crc.png", png_bad_crc, stb_pixels(png_bad_crc, false), {}, w, h},
        {"24-bit BMP", "rgb.bmp", bmp24, stb_pixels(bmp24, true), {}, w, h},
        {"24-bit BMP stored top-down", "top_down.bmp", bmp24_top_down, stb_pixels(bmp24_top_down, true), {}, w, h},
        {"32-bit BMP", "rgba.bmp", bmp32, stb_pixels(bmp32, true), stb_pixels(bmp32, false), w, h},
        {"32-bit BMP, wrong size field", "bad_size.bmp", bmp32_bad_size, stb_pixels(bmp32_bad_size, false),
         stb_pixels(bmp32_bad_size, true), w, h},
        {"baseline colour JPEG", "colour.jpg", jpeg_colour, libjpeg_pixels(jpeg_colour),
         stb_pixels(jpeg_colour, false), w, h},
        {"grey JPEG", "grey.jpg", jpeg_grey, stb_pixels(jpeg_grey, false), {}, w, h},
        {"progressive JPEG", "progressive.jpg", jpeg_progressive, stb_pixels(jpeg_progressive, false),
         libjpeg_pixels(jpeg_progressive), w, h},
        {"extended sequential JPEG", "extended.jpg", jpeg_extended, stb_pixels(jpeg_extended, false),
         libjpeg_pixels(jpeg_extended), w, h},
        {"GIF", "halves.gif", gif, stb_pixels(gif, false, &gif_w, &gif_h), {}, 12, 7},
        {"TGA", "ramp.tga", tga, stb_pixels(tga, false, &tga_w, &tga_h), {}, 10, 6},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        ASSERT_FALSE(route.bytes.empty());
        // A size of width * height shows the routed decoder read the file by itself.
        ASSERT_EQ(route.expected.size(), static_cast<size_t>(route.width) * route.height);
        // A different decoder gives different pixels, so a wrong route shows.
        if (!route.other.empty()) {
            ASSERT_NE(route.other, route.expected);
        }
        // -1 means a soft failure and 0 a refusal, so a real image's handle is below -1.
        const ImageHandle handle = load_image(name_of(write(route.file, route.bytes)), 32, load_image_mode_given);
        ASSERT_LT(handle, -1);
        EXPECT_EQ(pixels_of(handle, route.width, route.height), route.expected);
        EXPECT_FALSE(error_pending());
    }
}

// Known pixel values, independent of any decoder's own output.
TEST_F(LoadImageTest, PixelsComeOutAsColorValues)
{
    select_32bit_screen();
    struct Case {
        const char* what;
        Bytes file;
        int width, height;
        Words expected;
    };
    // Three by two RGB pixels, three bytes each, top row first.
    const Bytes rgb_3x2 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 250, 128, 7, 255, 255, 255};
    const Bytes rgba_2x1 = {10, 20, 30, 40, 200, 150, 100, 0};
    const std::string pgm = "P5 2 1 255\n\x12\xFF";
    const Bytes pnm8_grey(pgm.begin(), pgm.end());
    const Case cases[] = {
        {"RGB PNG 3x2", make_png(3, 2, 3, rgb_3x2), 3, 2,
         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF010203u, 0xFFFA8007u, 0xFFFFFFFFu}},
        {"RGBA PNG keeps alpha", make_png(2, 1, 4, rgba_2x1), 2, 1, {0x280A141Eu, 0x00C89664u}},
        {"palette PNG takes alpha from tRNS", make_palette_png(2, 1, {1, 0}, {0xFF102030u, 0x40506070u}), 2, 1,
         {0x40506070u, 0xFF102030u}},
        {"grey PNG", make_png(2, 1, 1, {0, 200}), 2, 1, {0xFF000000u, 0xFFC8C8C8u}},
        {"24-bit BMP 3x2, rows stored bottom-up", make_bmp(3, 2, 3, rgb_3x2), 3, 2,
         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF010203u, 0xFFFA8007u, 0xFFFFFFFFu}},
        {"32-bit BMP: alpha 255 through the BMP reader", make_bmp(2, 1, 4, rgba_2x1), 2, 1,
         {0xFF0A141Eu, 0xFFC89664u}},
        {"8-bit PGM", pnm8_grey, 2, 1, {0xFF121212u, 0xFFFFFFFFu}},
        {"GIF: transparent index", read_file_bytes(fixture_dir + "halves.gif"), 12, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageHandle handle = load_image(name_of(write("known", c.file)), 32, load_image_mode_given);
        ASSERT_LT(handle, -1);
        const Words pixels = pixels_of(handle, c.width, c.height);
        if (!c.expected.empty()) {
            EXPECT_EQ(pixels, c.expected);
        } else {
            // 12 * 7 = 84 pixels; pixel 0 is transparent, and pixel 1 and pixel (8, 3) have set
            // colours.
            ASSERT_EQ(pixels.size(), 84u);
            EXPECT_EQ(pixels[0] >> 24, 0u);
            EXPECT_EQ(pixels[1], 0xFFFF8000u);
            EXPECT_EQ(pixels[3 * 12 + 8], 0xFF2040C0u);
        }
    }
    // The TGA's top row is the ramp's first colour at half alpha.
    const ImageHandle tga = load_image(name_of(fixture_dir + "ramp.tga"), 32, load_image_mode_given);
    ASSERT_LT(tga, -1);
    EXPECT_EQ(pixels_of(tga, 10, 6)[0], 0x8010E0A0u);
}

TEST_F(LoadImageTest, ModesAndNames)
{
    const std::string png = write("a.png", make_png(2, 2, 3, pattern_pixels(2, 2, 3)));
    const int images_before = images_in_use();

    // Start-up leaves a text page as the destination: no mode is refused.
    EXPECT_EQ(load_image(name_of(png), 0, 0), 0);
    EXPECT_EQ(core.pending_error.load(), 5);
    // Clears the error before the cases.
    core.reset();

    struct Case {
        const char* what;
        std::string name;
        int32_t mode;
        uint32_t passed;
        ImageHandle result;
        ErrorCode error;
    };
    const Case cases[] = {
        {"mode 8", png, 8, load_image_mode_given, 0, 5},
        {"mode 0 given", png, 0, load_image_mode_given, 0, 5},
        {"mode 256: nothing is read", png, 256, load_image_mode_given, -1, 0},
        {"mode 256 on a missing file", (dir_ / "absent.png").string(), 256, load_image_mode_given, -1, 0},
        {"empty name", "", 32, load_image_mode_given, -1, 0},
        {"missing file", (dir_ / "absent.png").string(), 32, load_image_mode_given, -1, 0},
        {"a folder", dir_.string(), 32, load_image_mode_given, -1, 0},
        {"empty file", write("empty.png", {}), 32, load_image_mode_given, -1, 0},
        {"not a picture", write("text.png", {'h', 'e', 'l', 'l', 'o'}), 32, load_image_mode_given, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load_image(name_of(c.name), c.mode, c.passed), c.result);
        EXPECT_EQ(core.pending_error.load(), c.error);
        // Every case must leave the count of images in use as it was.
        EXPECT_EQ(images_in_use(), images_before) << "a failed call leaves no image";
        core.reset();
    }

    // An error already pending: nothing happens, result 0.
    raise_error(258);
    EXPECT_EQ(load_image(name_of(png), 32, load_image_mode_given), 0);
    EXPECT_EQ(core.pending_error.load(), 258);
    core.reset();

    // Hardware images are not available: mode 33 raises 5 from the copy and
    // leaves no image behind.
    EXPECT_EQ(load_image(name_of(png), 33, load_image_mode_given), 0);
    EXPECT_EQ(core.pending_error.load(), 5);
    EXPECT_EQ(images_in_use(), images_before);
}

// Opening a FIFO for reading waits for a writer; a picture's name must give
// -1 at once instead, as a damaged file does.
TEST_F(LoadImageTest, AFifoInPlaceOfThePictureGivesMinusOneAtOnce)
{
#if !TEST_HAS_FIFOS
    GTEST_SKIP() << "this system has no FIFOs in its file system";
#else
    const std::string fifo = (dir_ / "zqhoh.png").string();
    ASSERT_TRUE(make_fifo(fifo));
    const int images_before = images_in_use();
    ImageHandle result = 0;
    // The FIFO is also passed to returns_within, and the call must come back within 20 seconds.
    EXPECT_TRUE(returns_within(std::chrono::seconds(20), fifo,
                               [&] { result = load_image(name_of(fifo), 32, load_image_mode_given); }))
        << "load_image waited on the FIFO";
    // A FIFO gives -1 with no error, as a damaged file does.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(core.pending_error.load(), 0);
    EXPECT_EQ(images_in_use(), images_before);
#endif
}

TEST_F(LoadImageTest, NoModeOnA32BitScreenIsMode32WithTheModeDefaults)
{
    select_32bit_screen();
    ImageRecord* screen = destination_record();
    screen->foreground = 0xFF123456u;
    screen->blend_off = 1;
    const Bytes file = make_png(3, 2, 4, pattern_pixels(3, 2, 4));
    const std::string path = write("p.png", file);
    const ImageHandle with_mode = load_image(name_of(path), 32, load_image_mode_given);
    // Unlike new_image, no mode on a 32-bit destination still gives the mode-32 defaults, not the
    // destination's foreground or blend_off.
    const ImageHandle without_mode = load_image(name_of(path), 0, 0);
    ASSERT_LT(with_mode, -1);
    ASSERT_LT(without_mode, -1);
    const ImageRecord* loaded = resolve_image(without_mode);
    EXPECT_EQ(loaded->foreground, 0xFFFFFFFFu) << "inherits nothing from the destination";
    EXPECT_EQ(loaded->blend_off, 0);
    EXPECT_EQ(pixels_of(without_mode, 3, 2), pixels_of(with_mode, 3, 2));
    // Loading leaves the destination as it was.
    EXPECT_EQ(destination_record(), screen) << "the loaded image is not selected";
}

TEST_F(LoadImageTest, DemoPicturesGetHandlesTwoAndNine)
{
    select_32bit_screen();
    const std::string first = write("zqhoh.png", make_png(4, 3, 4, pattern_pixels(4, 3, 4)));
    const std::string second = write("zqvari.png", make_png(5, 5, 4, pattern_pixels(5, 5, 4)));
    // After the screen is selected, slots come off the free stack as in image_store_test: 2, then
    // 9, with or without a mode.
    EXPECT_EQ(load_image(name_of(first), 32, load_image_mode_given), -2);
    EXPECT_EQ(load_image(name_of(second), 0, 0), -9);
}

}  // namespace
