// The scaled copy's clipping of one axis: what stays on the destination keeps
// the source position it had before the cut, lands inside the source, and
// only pixels that would have read outside the source are cut. And the copy
// clips its two axes alike: a transposed copy gives the transposed picture.
#include "image_test_support.h"

#include "runtime/core/round_to_int.h"
#include "runtime/image/put_image.h"
#include "runtime/image/scaled_span.h"

namespace {

struct SpanCase {
    const char* name;
    int64_t d1, d2, s1, s2;
    bool mirror;
    int64_t destination_size;
    int32_t source_size;
};

// The source position destination pixel d reads: d1 starts at f1, or, when
// mirrored, d2 does.
double position(const ScaledSpan& span, int64_t d)
{
    return span.mirror ? span.f1 + double(span.d2 - d) * span.step
                       : span.f1 + double(d - span.d1) * span.step;
}

bool inside(double position, int32_t size)
{
    int32_t index = round_to_int(position);
    return index >= 0 && index < size;
}

TEST(ScaledSpan, KeepsExactlyThePixelsThatReadInsideTheSource)
{
    const SpanCase cases[] = {
        {"fits", 10, 29, 0, 9, false, 640, 10},
        {"fits mirrored", 10, 29, 0, 9, true, 640, 10},
        {"hangs off the destination's ends", -15, 24, 0, 9, false, 20, 10},
        {"hangs off the destination's ends, mirrored", -15, 24, 0, 9, true, 20, 10},
        {"reads beyond the source's ends", 0, 39, -5, 14, false, 100, 10},
        {"reads beyond the source's ends, mirrored", 0, 39, -5, 14, true, 100, 10},
        {"shrinks", -3, 4, 0, 49, false, 100, 50},
        {"off both images on both ends", -7, 30, -3, 12, true, 16, 8},
        {"off the source's far end only", 2, 61, 3, 40, false, 64, 20},
        {"wholly outside the source", 0, 9, 20, 29, false, 64, 10},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScaledSpan before = scaled_span(c.d1, c.d2, c.s1, c.s2, c.mirror);
        ScaledSpan after = before;
        clip_scaled_span(after, c.destination_size, c.source_size);
        for (int64_t d = std::max<int64_t>(c.d1, 0); d <= std::min(c.d2, c.destination_size - 1);
             ++d) {
            bool kept = d >= after.d1 && d <= after.d2;
            EXPECT_EQ(kept, inside(position(before, d), c.source_size)) << "pixel " << d;
            if (kept) {
                EXPECT_NEAR(position(after, d), position(before, d), 1e-9) << "pixel " << d;
            }
        }
    }
}

TEST(ScaledSpan, OnePixelIsLeftForTheSamplingToJudge)
{
    ScaledSpan span = scaled_span(5, 5, 20, 29, false);
    clip_scaled_span(span, 10, 10);
    EXPECT_EQ(span.d1, 5);
    EXPECT_EQ(span.d2, 5);
    EXPECT_EQ(span.step, 0.0);
}

class ScaledAxesTest : public ImageStoreTest {};

// Pixel (x, y) of a picture says where it came from: red x, green y.
uint32_t code(int32_t x, int32_t y)
{
    return argb(255, uint32_t(x), uint32_t(y), 0);
}

// The same pixel with the roles of x and y swapped.
uint32_t transposed(uint32_t pixel)
{
    return (pixel & 0xFF0000FF) | ((pixel >> 8) & 0xFF00) | ((pixel & 0xFF00) << 8);
}

TEST_F(ScaledAxesTest, ATransposedCopyGivesTheTransposedPicture)
{
    struct Rect {
        double x1, y1, x2, y2;
    };
    // Destination and source rectangles, each clipped, mirrored or both on
    // one axis or the other.
    const struct {
        Rect d, s;
    } cases[] = {
        {{-13, -7, 50, 70}, {0, 0, 39, 29}},
        {{60, -20, -9, 30}, {-4, 3, 44, 20}},
        {{5, 50, 40, -3}, {35, 25, 2, -6}},
        {{-30, -30, 90, 90}, {10, 12, 13, 14}},
    };
    ImageHandle source = new_image(40, 30, 32, new_image_mode_given);
    ImageHandle source_t = new_image(30, 40, 32, new_image_mode_given);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            pixel(source, x, y) = code(x, y);
            pixel(source_t, y, x) = code(y, x);
        }
    ImageHandle screen = new_image(64, 48, 32, new_image_mode_given);
    ImageHandle screen_t = new_image(48, 64, 32, new_image_mode_given);
    constexpr uint32_t all = put_dest_first_given | put_dest_second_given | put_source_given |
                             put_dest_image_given | put_source_first_given |
                             put_source_second_given;
    for (const auto& c : cases) {
        fill_image(screen, 0);
        fill_image(screen_t, 0);
        put_image(c.d.x1, c.d.y1, c.d.x2, c.d.y2, source, screen, c.s.x1, c.s.y1, c.s.x2,
                  c.s.y2, all);
        put_image(c.d.y1, c.d.x1, c.d.y2, c.d.x2, source_t, screen_t, c.s.y1, c.s.x1, c.s.y2,
                  c.s.x2, all);
        int32_t differing = 0, drawn = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                drawn += pixel(screen, x, y) != 0;
                differing += pixel(screen_t, y, x) != transposed(pixel(screen, x, y));
            }
        EXPECT_GT(drawn, 0) << c.d.x1 << "," << c.d.y1;
        EXPECT_EQ(differing, 0) << c.d.x1 << "," << c.d.y1;
    }
}

}  // namespace
