// Drawing cost of the demo's two kinds of frame with its real pictures: a
// phase-1 frame (green clear and 101 trail copies) and a phase-2 frame (the
// main picture scaled into its rectangle and the alpha-4 fade box), each
// drawn with the script's own arithmetic; each by the vector kernels and by
// the tables alone.
#include "demo/script_math.h"
#include "runtime/core/core_state.h"
#include "runtime/core/text_string.h"
#include "runtime/display/screen.h"
#include "runtime/image/blend_kernels.h"
#include "runtime/image/colour.h"
#include "runtime/image/draw.h"
#include "runtime/image/image_store.h"
#include "runtime/image/load_image.h"
#include "runtime/image/put_image.h"
#include "support/bench_inputs.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <cstdlib>
#include <string>

using namespace script_math;

namespace {

// Handles of the two demo pictures; each stays -1 when its load fails, which the drawing functions
// check before the timed loop starts.
struct DemoImages {
    ImageHandle main_picture = -1;
    ImageHandle trail_picture = -1;
};

// Gives every benchmark the same start: the blend path chosen by the caller, a run label naming
// the vector target in use, a reset core, a fresh 640x480 screen and both demo pictures loaded
// from the asset directory with the same load arguments the script uses.
DemoImages set_up_screen(benchmark::State& state, bool vectors)
{
    blend_tables.vector_rows = vectors;
    if (vectors)
        state.SetLabel(hwy::TargetName(vector_blend_target()));
    core.reset();
    fresh_demo_screen();
    std::string assets = DEMO_ASSETS_DIR;
    DemoImages images;
    images.main_picture = load_image(*make_temporary(assets + "/zqhoh.png"), 32, 1);
    images.trail_picture = load_image(*make_temporary(assets + "/zqvari.png"), 0, 0);
    // The temporaries made for the two file names are released only after both loads have used
    // them.
    release_temporaries();
    return images;
}

void draw_phase_one(benchmark::State& state, bool vectors)
{
    DemoImages images = set_up_screen(state, vectors);
    if (images.trail_picture == -1) {
        state.SkipWithError("zqvari.png did not load");
        return;
    }
    // Carried from frame to frame, so each iteration draws the next frame of the animation rather
    // than the same frame again.
    float pulse_phase = 0, swirl_u = 0, swirl_v = 0;
    for (auto _ : state) {
        // One iteration is one phase-1 frame: the pulse advances and gives the clear colour, then
        // the swirl offsets advance and the trail copies are put at points derived from them.
        pulse_phase = add_in_double(pulse_phase, 0.23);
        clear_screen(0, make_rgb(0, pulse_green_of(pulse_phase), 0, 0, 0), clear_colour_given);
        swirl_u = add_in_double(swirl_u, 0.01);
        swirl_v = add_in_double(swirl_v, 0.011123);
        // Index 0 to 100 inclusive: 101 copies, the same count as the script's counted loop.
        for (int16_t index = 0; index <= 100; ++index) {
            float a = trail_angle(swirl_u, index, 0.05423);
            float b = trail_angle(swirl_v, index, 0.15332);
            put_image(trail_x(a), trail_y(a, b), 0, 0, images.trail_picture, 0, 0, 0, 0, 0,
                      put_dest_first_given | put_source_given);
        }
    }
}

void phase_one_frame(benchmark::State& state)
{
    draw_phase_one(state, true);
}
BENCHMARK(phase_one_frame)->Unit(benchmark::kMicrosecond);

// The same frame with vector_rows off, so every row blends through the tables; the pair's times
// give the kernels' gain.
void phase_one_frame_tables(benchmark::State& state)
{
    draw_phase_one(state, false);
}
BENCHMARK(phase_one_frame_tables)->Unit(benchmark::kMicrosecond);

void draw_phase_two(benchmark::State& state, bool vectors)
{
    DemoImages images = set_up_screen(state, vectors);
    if (images.main_picture == -1) {
        state.SkipWithError("zqhoh.png did not load");
        return;
    }
    // The same starting values the script's start-up assigns.
    double sweep_angle = 0, drift_angle = 0, drift_offset = 0, zoom = 1;
    for (auto _ : state) {
        // The script clamps X to 1..640 and Y to 1..480 with separate branches; std::clamp keeps
        // the same bounds.
        int16_t pos_x = std::clamp<int16_t>(sweep_x(drift_offset, 3, sweep_angle), 1, 640);
        int16_t pos_y = std::clamp<int16_t>(sweep_y(3, sweep_angle), 1, 480);
        Rectangle r = main_picture_rectangle(pos_x, pos_y, 107, 139, zoom);
        // The picture is drawn first, with the previous iteration's sweep and zoom, as the
        // script's subroutine chain orders it.
        put_image(r.x1, r.y1, r.x2, r.y2, images.main_picture, 0, 0, 0, 0, 0,
                  put_dest_first_given | put_dest_second_given | put_source_given);
        // Wraps to 0 once past 3600, as the script's advance_sweep does.
        sweep_angle = sweep_angle + sweep_step();
        if (sweep_angle > 3600)
            sweep_angle = 0;
        drift_angle = drift_angle + 0.03;
        drift_offset = drift_angle + 0.0075;
        zoom = zoom_of(3, sweep_angle, drift_angle);
        // The fade box comes last, over the freshly put picture, every frame.
        draw_line(0, 0, 640, 480, make_rgba(0, 0, 0, 4, 0, 0), 2, 0,
                  line_first_given | line_colour_given);
    }
}

void phase_two_frame(benchmark::State& state)
{
    draw_phase_two(state, true);
}
BENCHMARK(phase_two_frame)->Unit(benchmark::kMicrosecond);

void phase_two_frame_tables(benchmark::State& state)
{
    draw_phase_two(state, false);
}
BENCHMARK(phase_two_frame_tables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
