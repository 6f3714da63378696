// The demo's per-frame fills on a 640x480 screen: the alpha-4 black box that
// fades phase 2 (by the vector kernels, and by the tables alone), the same
// translucent fill by pixman's OVER for comparison, and the opaque clear of
// phase 1.
#include "runtime/display/screen.h"
#include "runtime/image/blend_kernels.h"
#include "runtime/image/colour.h"
#include "runtime/image/draw.h"
#include "runtime/image/image_store.h"
#include "support/bench_inputs.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#ifdef HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

// Used for the pixel counts and pixman's views; draw_line and clear_screen get their bounds as
// literals instead.
constexpr int width = 640;
constexpr int height = 480;

// Times the phase-2 fade box on a screen of varied opaque pixels, so no row can be skipped as all
// one colour.
void box(benchmark::State& state, bool vectors)
{
    varied_demo_screen();
    blend_tables.vector_rows = vectors;
    if (vectors)
        state.SetLabel(hwy::TargetName(vector_blend_target()));
    uint32_t black4 = make_rgba(0, 0, 0, 4, 0, 0);
    for (auto _ : state) {
        draw_line(0, 0, 640, 480, black4, 2, 0, 9);
        // Passing the pixel pointer to DoNotOptimize keeps the compiler from dropping the repeated
        // fills as unused.
        benchmark::DoNotOptimize(destination_record()->pixels);
    }
    // Puts the default back, so a later benchmark in the same run is not left on the tables.
    blend_tables.vector_rows = true;
    // Items are pixels: 640 * 480 = 307,200 per iteration.
    state.SetItemsProcessed(state.iterations() * width * height);
}

void demo_box(benchmark::State& state)
{
    box(state, true);
}
BENCHMARK(demo_box);

void demo_box_tables(benchmark::State& state)
{
    box(state, false);
}
BENCHMARK(demo_box_tables);

void demo_clear(benchmark::State& state)
{
    varied_demo_screen();
    uint32_t green = make_rgb(0, 128, 0, 0, 0);
    for (auto _ : state) {
        clear_screen(0, green, clear_colour_given);
        benchmark::DoNotOptimize(destination_record()->pixels);
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(demo_clear);

#ifdef HAVE_PIXMAN
void pixman_box(benchmark::State& state)
{
    varied_demo_screen();
    // pixman draws straight into the screen's own words, with a stride of 640 * 4 bytes, so it
    // blends the very same pixels.
    pixman_image_t* target = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, width, height, destination_record()->words(), width * 4);
    // pixman's channels are 16-bit, so alpha 4 becomes 4 * 257 = 1028, the 8-bit value spread over
    // 0..65535.
    pixman_color_t black4 = {0, 0, 0, 4 * 257};
    pixman_image_t* fill = pixman_image_create_solid_fill(&black4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, fill, nullptr, target, 0, 0, 0, 0, 0, 0, width,
                                 height);
        benchmark::DoNotOptimize(destination_record()->pixels);
    }
    pixman_image_unref(fill);
    pixman_image_unref(target);
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(pixman_box);
#endif

}  // namespace

BENCHMARK_MAIN();
