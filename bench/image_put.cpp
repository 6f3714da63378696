// The demo's image copies: a 107x139 picture with soft edges put unscaled,
// doubled and halved onto a 640x480 screen, and a phase-1-like frame (clear
// plus 101 puts of a 32x32 picture); each beside pixman doing the same
// compositing (OVER, nearest filter) in the same run, and the puts also by
// the tables alone.
#include "runtime/display/screen.h"
#include "runtime/image/blend_kernels.h"
#include "runtime/image/colour.h"
#include "runtime/image/draw.h"
#include "runtime/image/image_store.h"
#include "runtime/image/put_image.h"
#include "support/bench_inputs.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <cmath>

#ifdef HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int width = 640;
constexpr int height = 480;

// A screen and one picture on it, both held as image store handles.
struct Scene {
    ImageHandle screen;
    ImageHandle picture;
};

// Each scene starts from a fresh store, clears the screen to an opaque green and makes a
// soft-edged picture of w by h, so every put blends over opaque colour.
Scene demo_scene(int32_t w, int32_t h)
{
    Scene scene;
    scene.screen = fresh_demo_screen();
    clear_screen(0, make_rgb(0, 90, 0, 0, 0), clear_colour_given);
    scene.picture = soft_picture(w, h);
    return scene;
}

// Destination size of a put of 107x139 at scale s.
int32_t scaled(double s, int32_t n)
{
    // Truncates toward zero: at 0.5, 107 gives 53 and 139 gives 69; at 2.0 they give 214 and 278.
    return int32_t(n * s);
}

void put_picture(benchmark::State& state, double scale, bool vectors)
{
    Scene scene = demo_scene(107, 139);
    blend_tables.vector_rows = vectors;
    if (vectors)
        state.SetLabel(hwy::TargetName(vector_blend_target()));
    // The destination size: the item counts use it, so a scaled put reports destination pixels
    // rather than source pixels.
    int32_t w = scaled(scale, 107), h = scaled(scale, 139);
    for (auto _ : state) {
        // An unscaled put gives only the top-left corner; a scaled put also gives the inclusive
        // bottom-right corner, hence the - 1, which at 2.0 is (413, 427).
        if (scale == 1.0)
            put_image(200, 150, 0, 0, scene.picture, 0, 0, 0, 0, 0, 9);
        else
            put_image(200, 150, 200 + w - 1, 150 + h - 1, scene.picture, 0, 0, 0, 0, 0, 13);
        benchmark::DoNotOptimize(destination_record()->pixels);
    }
    // Restores the default blend path for the benchmarks that follow in the same run.
    blend_tables.vector_rows = true;
    state.SetItemsProcessed(state.iterations() * w * h);
}

void put_107x139(benchmark::State& state, double scale)
{
    put_picture(state, scale, true);
}
BENCHMARK_CAPTURE(put_107x139, unscaled, 1.0);
BENCHMARK_CAPTURE(put_107x139, x2, 2.0);
BENCHMARK_CAPTURE(put_107x139, x0_5, 0.5);

void put_107x139_tables(benchmark::State& state, double scale)
{
    put_picture(state, scale, false);
}
BENCHMARK_CAPTURE(put_107x139_tables, unscaled, 1.0);
BENCHMARK_CAPTURE(put_107x139_tables, x2, 2.0);
BENCHMARK_CAPTURE(put_107x139_tables, x0_5, 0.5);

// Clear plus 101 copies of a 32x32 picture on a swirl, as phase 1 draws.
void phase1_frame(benchmark::State& state)
{
    // A 32x32 picture, the trail copy's size in phase 1.
    Scene scene = demo_scene(32, 32);
    uint32_t green = make_rgb(0, 128, 0, 0, 0);
    for (auto _ : state) {
        clear_screen(0, green, clear_colour_given);
        for (int i = 0; i < 101; ++i) {
            // A spiral around (304, 224): the angle grows by 0.37 per copy and the radius by 2.9
            // in x and 2.1 in y; copy 0 sits at (304, 224), which places the 32x32 picture's
            // middle at (320, 240), and copy 10 lands near (279.4, 212.9).
            double angle = i * 0.37;
            double x = 304 + std::cos(angle) * (i * 2.9);
            double y = 224 + std::sin(angle) * (i * 2.1);
            put_image(x, y, 0, 0, scene.picture, 0, 0, 0, 0, 0, 9);
        }
        benchmark::DoNotOptimize(destination_record()->pixels);
    }
    // Counted as whole-screen pixels, the clear's share, not as the pixels of the puts.
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(phase1_frame);

#ifdef HAVE_PIXMAN
// pixman views onto the memory of the scene's screen and picture; the destructor unreferences both
// once the benchmark function returns.
struct PixmanScene {
    Scene scene;
    pixman_image_t* target;
    pixman_image_t* picture;

    PixmanScene(int32_t w, int32_t h) : scene(demo_scene(w, h))
    {
        // The picture's record supplies the width and height for pixman's view of it.
        const ImageRecord& p = image_store.slot(-scene.picture);
        // pixman wants premultiplied colour; the cost of compositing is the
        // same either way, so the picture is handed over as it is.
        target = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height,
                                          destination_record()->words(), width * 4);
        picture = pixman_image_create_bits(PIXMAN_a8r8g8b8, p.width, p.height,
                                           image_store.slot(-scene.picture).words(),
                                           p.width * 4);
    }
    ~PixmanScene()
    {
        pixman_image_unref(picture);
        pixman_image_unref(target);
    }
};

void pixman_107x139(benchmark::State& state, double scale)
{
    PixmanScene s(107, 139);
    int32_t w = scaled(scale, 107), h = scaled(scale, 139);
    if (scale != 1.0) {
        pixman_transform_t transform;
        // pixman's transform maps destination coordinates to source coordinates, so each factor is
        // source over destination: 107 / 214 = 0.5 at x2. The nearest filter takes one source
        // pixel per destination pixel.
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(107.0 / w),
                                    pixman_double_to_fixed(139.0 / h));
        pixman_image_set_transform(s.picture, &transform);
        pixman_image_set_filter(s.picture, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    for (auto _ : state) {
        // Draws a w by h region at (200, 150), the same place and size as put_picture.
        pixman_image_composite32(PIXMAN_OP_OVER, s.picture, nullptr, s.target, 0, 0, 0, 0, 200,
                                 150, w, h);
        benchmark::DoNotOptimize(destination_record()->pixels);
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK_CAPTURE(pixman_107x139, unscaled, 1.0);
BENCHMARK_CAPTURE(pixman_107x139, x2, 2.0);
BENCHMARK_CAPTURE(pixman_107x139, x0_5, 0.5);

void pixman_phase1_frame(benchmark::State& state)
{
    PixmanScene s(32, 32);
    // 0x8080 is 128 * 257, the 16-bit form of make_rgb's green of 128; SRC replaces the pixels
    // outright, as the opaque clear does.
    pixman_color_t green = {0, 0x8080, 0, 0xFFFF};
    pixman_box32_t whole = {0, 0, width, height};
    for (auto _ : state) {
        pixman_image_fill_boxes(PIXMAN_OP_SRC, s.target, &green, 1, &whole);
        for (int i = 0; i < 101; ++i) {
            double angle = i * 0.37;
            // pixman takes integer positions, so each point of the spiral is rounded to the
            // nearest pixel.
            int x = int(std::lround(304 + std::cos(angle) * (i * 2.9)));
            int y = int(std::lround(224 + std::sin(angle) * (i * 2.1)));
            pixman_image_composite32(PIXMAN_OP_OVER, s.picture, nullptr, s.target, 0, 0, 0, 0,
                                     x, y, 32, 32);
        }
        benchmark::DoNotOptimize(destination_record()->pixels);
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(pixman_phase1_frame);
#endif

}  // namespace

BENCHMARK_MAIN();
