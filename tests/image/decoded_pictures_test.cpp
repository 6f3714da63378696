// The demo's pictures and a JPEG decode to the same pixels on every platform
// the runtime builds for: fixed hashes of what load_image stores, the same
// constants in the Linux and the Windows test runs.
#include "runtime/image/load_image.h"
#include "tests/image/image_test_support.h"
#include "tests/support/media_hash.h"

#include <string>

namespace {

using DecodedPicturesTest = ImageStoreTest;

TEST_F(DecodedPicturesTest, PixelsHashToFixedValues)
{
    const std::string root = std::string(TEST_SOURCE_DIR) + "/../";
    struct Case {
        const char* file;
        int32_t width, height;
        uint64_t hash;
    } cases[] = {
        {"assets/zqhoh.png", 107, 139, 0x381503d18bb08116u},
        {"assets/zqvari.png", 32, 32, 0x5e1aa4a3394f47adu},
        {"tests/fixtures/pictures/steps.jpg", 48, 32, 0xa5862af13835da0cu},
    };
    for (const Case& c : cases) {
        TextString name;
        name.owned = root + c.file;
        name.length = static_cast<int32_t>(name.owned.size());
        const ImageHandle handle = load_image(name, 32, load_image_mode_given);
        const ImageRecord* image = resolve_image(handle);
        ASSERT_NE(image, nullptr) << c.file;
        const uint32_t* words = image->words();
        const std::vector<uint32_t> pixels(words, words + size_t(image->width) * image->height);
        EXPECT_EQ(image->width, c.width) << c.file;
        EXPECT_EQ(image->height, c.height) << c.file;
        EXPECT_EQ(fnv1a64(pixels), c.hash) << c.file << std::hex << " hashes to 0x" << fnv1a64(pixels);
    }
}

}  // namespace
