// Cost of presentation: build_frame for the demo's 640 x 480 screen, changed
// (one block copy) and unchanged (the comparison that drops it), and one
// presentation on the main thread (texture upload and draw, then the swap).
// The graphics benchmarks need an X display (DISPLAY); without one they are
// skipped. BENCH_NO_MSAA=1 opens the window without multisampling, to see
// what the multisampled window costs on a software renderer.
#include "runtime/core/core_state.h"
#include "runtime/display/frames.h"
#include "runtime/display/presenter.h"
#include "runtime/display/texture.h"
#include "runtime/display/window.h"
#include "runtime/image/image_store.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdlib>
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
        for (int32_t i = 0; i < 640 * 480; ++i)
            screen->words()[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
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

bool open_window()
{
    static int window = -1;
    if (window < 0) {
        if (std::getenv("DISPLAY") == nullptr) {
            window = 0;
            return false;
        }
        char name[] = "bench";
        char* arguments[] = {name, nullptr};
        int count = 1;
        glutInit(&count, arguments);
        glutInitDisplayMode(std::getenv("BENCH_NO_MSAA") ? GLUT_DOUBLE | GLUT_RGBA : GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE | GLUT_RGBA);
        glutInitWindowSize(1280, 960);
        glutInitWindowPosition(0, 0);
        window = glutCreateWindow("Untitled");
        glewInit();
        window_state.window_id = window;
        window_state.reshape_pending = 0;
        window_state.fullscreen_mode = 1;
        on_reshape(1280, 960);
    }
    return window > 0;
}

void BM_TextureUpload(benchmark::State& state)
{
    ImageRecord* screen = demo_screen();
    if (!open_window()) {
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
// texture upload, the textured quad and the swap.
void BM_PresentNewFrame(benchmark::State& state)
{
    ImageRecord* screen = demo_screen();
    if (!open_window()) {
        state.SkipWithError("no X display");
        return;
    }
    uint32_t counter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        screen->words()[0] = ++counter;
        build_frame();
        state.ResumeTiming();
        present_frame();
        glFinish();
    }
}
BENCHMARK(BM_PresentNewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame drawn again (no upload): the cost of drawing and swapping.
void BM_RedrawAndSwap(benchmark::State& state)
{
    demo_screen();
    if (!open_window()) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        presentation.rendered_frame_order = -1;  // something to draw
        present_frame();
        glFinish();
    }
}
BENCHMARK(BM_RedrawAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
