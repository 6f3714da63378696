// Power-of-two padding of frames for graphics libraries that need it.
#include "runtime/display/texture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exact powers of two stay as they are (1, 2, 1024); any other value rounds up, so 640 becomes
// 1024, not 512.
TEST(NextPowerOfTwo, IsTheSmallestNotBelow)
{
    EXPECT_EQ(next_power_of_two(1), 1);
    EXPECT_EQ(next_power_of_two(2), 2);
    EXPECT_EQ(next_power_of_two(3), 4);
    EXPECT_EQ(next_power_of_two(400), 512);
    EXPECT_EQ(next_power_of_two(640), 1024);
    EXPECT_EQ(next_power_of_two(1024), 1024);
}

TEST(PadToPowerOfTwo, RepeatsTheLastColumnAndRow)
{
    // 3 x 3 picture, pixel (x, y) = 0xFF00yyxx.
    uint32_t picture[9];
    // Each pixel holds its own coordinates, so a copied pixel shows its source: (2, 1) is
    // 0xFF000102.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            picture[y * 3 + x] = 0xFF000000 | (y << 8) | x;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> padded = pad_to_power_of_two(reinterpret_cast<const uint8_t*>(picture), 3,
                                                      3, &width, &height);
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 4);
    // 4 x 4 pixels at 4 bytes each makes 64 bytes.
    ASSERT_EQ(padded.size(), 4u * 4 * 4);
    auto at = [&](int x, int y) {
        uint32_t word;
        // memcpy reads the word without going through a uint32_t pointer into the byte buffer.
        std::memcpy(&word, padded.data() + (y * 4 + x) * 4, 4);
        return word;
    };
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(at(x, y), picture[y * 3 + x]);
        EXPECT_EQ(at(3, y), picture[y * 3 + 2]) << "column right of row " << y;
    }
    // The new row copies row 2 with its padded column, so the corner (3, 3) repeats (2, 2).
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(at(x, 3), at(x, 2)) << "row below, column " << x;
}

TEST(PadToPowerOfTwo, PowerOfTwoSizesStayAsTheyAre)
{
    // A width of 4 and a height of 2 are both powers of two, so the output holds the same 32 bytes
    // in the same order.
    uint32_t picture[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    int32_t width = 0, height = 0;
    std::vector<uint8_t> padded = pad_to_power_of_two(reinterpret_cast<const uint8_t*>(picture), 4,
                                                      2, &width, &height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(std::memcmp(padded.data(), picture, sizeof picture), 0);
}

}  // namespace
