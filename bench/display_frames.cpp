// Cost of presentation: build_frame for the demo's 640 x 480 screen, changed
// (one block copy) and unchanged (the comparison that drops it), and one
// presentation on the main thread (texture upload and draw, then the swap).
// The graphics benchmarks need an X display (DISPLAY); without one they are
// skipped. They run in a window with and one without multisampling, to show
// what a multisampled window costs (on a software renderer: a lot).
#include "runtime/core/core_state.h"
#include "runtime/display/screen.h"
#include "runtime/display/frames.h"
#include "runtime/display/presenter.h"
#include "runtime/display/presenter_slots.h"
#include "runtime/display/texture.h"
#include "runtime/display/window.h"
#include "runtime/image/image_store.h"
#include "runtime/image/screen_pages.h"
#include "support/bench_inputs.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

ImageRecord* demo_screen()
{
    static ImageRecord* screen = nullptr;
    if (screen == nullptr) {
        init_frame_slots();
        prepare_image_store();
        ImageHandle handle = new_image(640, 480, 32, new_image_mode_given);
        select_screen(handle, 0, 0, 0, 0, select_screen_first_given);
        screen = display_record();
        fill_varied(screen->words(), 640 * 480);
        presentation.auto_display = 0;
    }
    return screen;
}

// The presenter's part: empties what the builder filled, as the main thread
// would, so every build finds an empty slot.
void consume_frames()
{
    take_frame_for_display();
}

void BM_BuildFrameChanged(benchmark::State& state)
{
    ImageRecord* screen = demo_screen();
    uint32_t counter = 0;
    for (auto _ : state) {
        screen->words()[640 * 480 - 1] = ++counter;  // the last pixel differs
        build_frame();
        consume_frames();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_BuildFrameChanged);

void BM_BuildFrameUnchanged(benchmark::State& state)
{
    demo_screen();
    presentation.force_new_frame = 1;
    build_frame();
    consume_frames();
    for (auto _ : state)
        build_frame();  // compared over the whole frame and dropped
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_BuildFrameUnchanged);

// Process time (every thread, the software renderer's included) in ms.
double process_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A full-screen-sized window with the display mode the runtime asks for,
// with or without multisampling; both may exist side by side. Presenting
// into one makes it current. False without an X display.
bool use_window(bool multisampled)
{
    static bool initialised = false;
    static int windows[2] = {0, 0};
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    if (!initialised) {
        char name[] = "bench";
        char* arguments[] = {name, nullptr};
        int count = 1;
        glutInit(&count, arguments);
        initialised = true;
    }
    int& window = windows[multisampled ? 1 : 0];
    if (window == 0) {
        unsigned mode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGBA;
        glutInitDisplayMode(multisampled ? mode | GLUT_MULTISAMPLE : mode);
        glutInitWindowSize(1280, 960);
        glutInitWindowPosition(0, 0);
        window = glutCreateWindow("Untitled");
        glewInit();
    }
    if (window_state.window_id != window) {
        // The windows' drawing contexts share nothing: the presenter starts
        // afresh in this one (the other one's textures stay behind there).
        glutSetWindow(window);
        window_state.window_id = window;
        window_state.reshape_pending = 0;
        window_state.fullscreen_mode = 1;
        presentation.current_texture = 0;
        presentation.bar_texture = 0;
        on_reshape(1280, 960);
    }
    return true;
}

void BM_TextureUpload(benchmark::State& state)
{
    ImageRecord* screen = demo_screen();
    if (!use_window(false)) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        FrameTexture texture;
        make_frame_texture(screen->pixels, 640, 480, &texture);
        glFinish();
        GLuint name = texture.name;
        glDeleteTextures(1, &name);
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_TextureUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

// One full presentation of a new frame stretched to 1280 x 960: slot taking,
// texture upload, the textured quad and the swap, in a window without (0) or
// with (1) multisampling. cpu_ms counts every thread of the process, the
// renderer's own included.
void BM_PresentNewFrame(benchmark::State& state)
{
    ImageRecord* screen = demo_screen();
    if (!use_window(state.range(0) != 0)) {
        state.SkipWithError("no X display");
        return;
    }
    uint32_t counter = 0;
    double cpu_ms = 0;
    // The renderer compiles its drawing code at the first draw.
    screen->words()[0] = ++counter;
    build_frame();
    present_frame();
    glFinish();
    for (auto _ : state) {
        state.PauseTiming();
        screen->words()[0] = ++counter;
        build_frame();
        double before = process_cpu_ms();
        state.ResumeTiming();
        present_frame();
        glFinish();
        cpu_ms += process_cpu_ms() - before;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu_ms / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PresentNewFrame)->ArgName("multisampled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame drawn again (no upload): the cost of drawing and swapping.
void BM_RedrawAndSwap(benchmark::State& state)
{
    demo_screen();
    if (!use_window(state.range(0) != 0)) {
        state.SkipWithError("no X display");
        return;
    }
    double before = process_cpu_ms();
    for (auto _ : state) {
        presentation.rendered_frame_order = -1;  // something to draw
        present_frame();
        glFinish();
    }
    state.counters["cpu_ms"] = benchmark::Counter((process_cpu_ms() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RedrawAndSwap)->ArgName("multisampled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
