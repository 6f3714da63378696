// The vector row kernels against blend_pixel, on every instruction-set
// target compiled in that this processor runs: every (alpha, source,
// destination) triple, and random rows of every short length at every
// misalignment so that the loop tails are covered; whole rectangles of many
// rows, copies read through one column list and fills.
#include "image_test_support.h"

#include "runtime/image/blend_kernels.h"

#include <hwy/targets.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// One-row forms of the kernels, for the cases that look at a single row.
void vector_blend_fill(uint32_t* pixels, int32_t count, uint32_t colour)
{
    vector_blend_fill_rows(pixels, 0, count, 1, colour);
}

void vector_blend_row(uint32_t* destination, const uint32_t* source, int32_t count)
{
    const int32_t row = 0;
    vector_blend_rows({destination, 0, source, 0, count, &row, 1, nullptr, 0, count});
}

void vector_blend_gathered(uint32_t* destination, const uint32_t* source_row,
                           int32_t source_width, const int32_t* columns, int32_t count)
{
    const int32_t row = 0;
    vector_blend_rows({destination, 0, source_row, 0, source_width, &row, 1, columns, 0, count});
}

void vector_copy_gathered(uint32_t* destination, const uint32_t* source_row,
                          int32_t source_width, const int32_t* columns, int32_t count)
{
    const int32_t row = 0;
    vector_copy_gathered_rows(
        {destination, 0, source_row, 0, source_width, &row, 1, columns, 0, count});
}

class BlendKernelTest : public ImageStoreTest {
protected:
    // Runs check once per target, with the kernels dispatched to it, and
    // prints the targets that ran. One of them must be a processor's vector
    // instructions: a build with the portable forms alone would pass every
    // comparison without running them.
    static void on_every_target(const std::function<void()>& check)
    {
        std::string names;
        bool vector_instructions = false;
        for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
            hwy::SetSupportedTargetsForTest(target);
            SCOPED_TRACE(hwy::TargetName(target));
            ASSERT_EQ(vector_blend_target(), target) << "dispatch did not follow the target";
            names += std::string(" ") + hwy::TargetName(target);
            vector_instructions |= (target & (HWY_SCALAR | HWY_EMU128)) == 0;
            check();
            if (::testing::Test::HasFatalFailure())
                break;
        }
        hwy::SetSupportedTargetsForTest(0);
        std::printf("[  targets ] ran on:%s\n", names.c_str());
        EXPECT_TRUE(vector_instructions) << "only portable targets ran:" << names;
    }

    void TearDown() override
    {
        hwy::SetSupportedTargetsForTest(0);
        ImageStoreTest::TearDown();
    }
};

// For one alpha: pixel i of the rows pairs source value s = i >> 8 with
// destination value d = i & 255 on red, bijective shuffles of them on green
// and blue, and runs the destination alpha through every value.
uint32_t triple_source(uint32_t a, uint32_t s)
{
    return argb(a, s, (s + 1) & 255, (s * 7) & 255);
}
uint32_t triple_destination(uint32_t s, uint32_t d)
{
    return argb((d + s) & 255, d, d ^ 0x55, (d + 3) & 255);
}

TEST_F(BlendKernelTest, EveryTripleOnEveryTarget)
{
    std::vector<uint32_t> source(65536), under(65536), expected(65536), got(65536);
    std::vector<int32_t> reversed(65536);
    std::vector<uint32_t> reversed_source(65536);
    for (int32_t i = 0; i < 65536; ++i)
        reversed[size_t(i)] = 65535 - i;
    on_every_target([&] {
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t i = 0; i < 65536; ++i) {
                source[i] = triple_source(a, i >> 8);
                under[i] = triple_destination(i >> 8, i & 255);
                expected[i] = blend_pixel(under[i], source[i]);
                reversed_source[65535 - i] = source[i];
            }
            got = under;
            vector_blend_row(got.data(), source.data(), 65536);
            ASSERT_EQ(got, expected) << "row, alpha " << a;
            got = under;
            vector_blend_gathered(got.data(), reversed_source.data(), 65536, reversed.data(),
                                  65536);
            ASSERT_EQ(got, expected) << "gathered row, alpha " << a;
            got = under;
            for (uint32_t s = 0; s < 256; ++s)
                vector_blend_fill(got.data() + s * 256, 256, triple_source(a, s));
            ASSERT_EQ(got, expected) << "fill, alpha " << a;
        }
    });
}

// Rows of 0 to 67 pixels with the source and the destination each shifted
// by 0 to 15 pixels from a 64-byte boundary; pixels beside the row must not
// change.
TEST_F(BlendKernelTest, RowsOfEveryLengthAndMisalignment)
{
    constexpr int32_t guard = 16;
    constexpr int32_t source_width = 80;
    // Alphas of the special paths, often, and any other.
    const uint32_t special[] = {0, 255, 127, 128, 1, 254};
    on_every_target([&] {
        std::mt19937 random(2024);
        auto alpha_for = [&](int mode) -> uint32_t {
            switch (mode) {
            case 0: return 0;    // all transparent
            case 1: return 255;  // all opaque
            case 2: return special[random() % 6];
            default: return random() % 256;
            }
        };
        alignas(64) uint32_t source[guard + source_width + guard];
        alignas(64) uint32_t under[guard + 67 + guard + 16];
        alignas(64) uint32_t got[guard + 67 + guard + 16];
        int32_t columns[67];
        for (int32_t count = 0; count <= 67; ++count)
            for (int32_t source_shift = 0; source_shift < 16; ++source_shift)
                for (int32_t shift = 0; shift < 16; ++shift) {
                    int mode = (count + source_shift + shift) % 4;
                    for (uint32_t& p : source)
                        p = alpha_for(mode) << 24 | (random() & 0xFFFFFF);
                    for (uint32_t& p : under)
                        p = uint32_t(random());
                    // Columns at random, or as a scaled or mirrored copy
                    // reads them: one way, in steps below and above one.
                    if (random() % 4 == 0) {
                        for (int32_t& c : columns)
                            c = int32_t(random() % source_width);
                    } else {
                        const double steps[] = {0.3, 0.5, 1.0, 1.7, 2.06, 3.3};
                        double step = steps[random() % 6] * (random() % 2 ? 1 : -1);
                        double position = double(random() % source_width);
                        for (int32_t& c : columns) {
                            c = std::clamp(int32_t(std::lround(position)), 0, source_width - 1);
                            position += step;
                        }
                    }
                    const uint32_t* in = source + source_shift;
                    uint32_t* out = got + guard + shift;
                    const uint32_t* before = under + guard + shift;
                    std::vector<uint32_t> expected(under, under + std::size(under));
                    auto check = [&](const char* kernel) {
                        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), got))
                            << kernel << ": count " << count << ", source shift "
                            << source_shift << ", shift " << shift;
                    };

                    std::copy(std::begin(under), std::end(under), got);
                    for (int32_t x = 0; x < count; ++x)
                        expected[size_t(guard + shift + x)] = blend_pixel(before[x], in[x]);
                    vector_blend_row(out, in, count);
                    check("row");

                    std::copy(std::begin(under), std::end(under), got);
                    for (int32_t x = 0; x < count; ++x)
                        expected[size_t(guard + shift + x)] =
                            blend_pixel(before[x], in[columns[x]]);
                    vector_blend_gathered(out, in, source_width, columns, count);
                    check("gathered row");

                    std::copy(std::begin(under), std::end(under), got);
                    for (int32_t x = 0; x < count; ++x)
                        expected[size_t(guard + shift + x)] = in[columns[x]];
                    vector_copy_gathered(out, in, source_width, columns, count);
                    check("gathered copy");

                    uint32_t colour = alpha_for(2 + count % 2) << 24 | (random() & 0xFFFFFF);
                    std::copy(std::begin(under), std::end(under), got);
                    for (int32_t x = 0; x < count; ++x)
                        expected[size_t(guard + shift + x)] = blend_pixel(before[x], colour);
                    vector_blend_fill(out, count, colour);
                    check("fill");
                }
    });
}

// Whole rectangles: copies, every destination row fed by its listed source
// row, read contiguously or through a column list, across the bands the rows
// are walked in, and fills; pixels between and around the rows must not
// change.
TEST_F(BlendKernelTest, RectanglesOfManyRows)
{
    struct Shape {
        int32_t width, height;
    };
    // Narrower than a vector, a few vectors with a tail, one band and more.
    const Shape shapes[] = {{3, 7}, {17, 48}, {53, 69}, {107, 139}, {214, 97}, {40, 1}};
    // Column steps as scaled copies take them; 0 reads contiguously, 9 at random.
    const double steps[] = {0, 2.06, -2.06, 0.5, -1.0, 3.3, 9};
    constexpr int32_t source_height = 61;
    on_every_target([&] {
        std::mt19937 random(77);
        for (const Shape& shape : shapes)
            for (double step : steps) {
                const int32_t source_width = 2 * shape.width + 40;
                const size_t source_stride = size_t(source_width) + 3;
                std::vector<uint32_t> source(source_stride * source_height);
                // Rows of all-transparent, all-opaque, half-average and any alphas.
                for (size_t i = 0; i < source.size(); ++i) {
                    const uint32_t mode = uint32_t(i / source_stride) % 4;
                    const uint32_t a = mode == 0 ? 0 : mode == 1 ? 255
                                     : mode == 2 ? 127 + random() % 2
                                                 : random() % 256;
                    source[i] = a << 24 | (random() & 0xFFFFFF);
                }
                std::vector<int32_t> rows(size_t(shape.height));
                for (int32_t& r : rows)
                    r = int32_t(random() % source_height);
                std::vector<int32_t> columns(size_t(shape.width));
                double position = step < 0 ? source_width - 1 : 0.3;
                for (int32_t& c : columns) {
                    c = step == 9 ? int32_t(random() % uint32_t(source_width))
                                  : std::clamp(int32_t(std::lround(position)), 0,
                                               source_width - 1);
                    position += step;
                }
                const size_t stride = size_t(shape.width) + 19;
                std::vector<uint32_t> under(stride * size_t(shape.height + 2));
                for (uint32_t& p : under)
                    p = uint32_t(random());
                const size_t origin = stride + 7;
                const int32_t first_column = 21;
                RowCopy copy{nullptr, stride, source.data(), source_stride, source_width,
                             rows.data(), shape.height, step == 0 ? nullptr : columns.data(),
                             first_column, shape.width};
                auto source_pixel = [&](int32_t k, int32_t x) {
                    const int32_t column = step == 0 ? first_column + x : columns[size_t(x)];
                    return source[size_t(rows[size_t(k)]) * source_stride + size_t(column)];
                };
                if (step == 0) {
                    const uint32_t alphas[] = {1, 127, 128, 200};
                    const uint32_t colour = alphas[random() % 4] << 24 | (random() & 0xFFFFFF);
                    std::vector<uint32_t> expected = under, got = under;
                    for (int32_t k = 0; k < shape.height; ++k)
                        for (int32_t x = 0; x < shape.width; ++x) {
                            uint32_t& p = expected[origin + size_t(k) * stride + size_t(x)];
                            p = blend_pixel(p, colour);
                        }
                    vector_blend_fill_rows(got.data() + origin, stride, shape.width, shape.height,
                                           colour);
                    ASSERT_EQ(got, expected) << "fill: " << shape.width << "x" << shape.height
                                             << ", colour " << colour;
                }
                for (bool blend : {true, false}) {
                    if (!blend && step == 0)
                        continue;
                    std::vector<uint32_t> expected = under, got = under;
                    for (int32_t k = 0; k < shape.height; ++k)
                        for (int32_t x = 0; x < shape.width; ++x) {
                            uint32_t& p = expected[origin + size_t(k) * stride + size_t(x)];
                            p = blend ? blend_pixel(p, source_pixel(k, x)) : source_pixel(k, x);
                        }
                    copy.destination = got.data() + origin;
                    if (blend)
                        vector_blend_rows(copy);
                    else
                        vector_copy_gathered_rows(copy);
                    ASSERT_EQ(got, expected)
                        << (blend ? "blend" : "copy") << ": " << shape.width << "x"
                        << shape.height << ", step " << step;
                }
            }
    });
}

}  // namespace
