// The blend kernels against the table path on the same rows, for a target
// Google Benchmark is not built for (the browser build, run under node): the
// cases of image_fill.cpp and image_put.cpp that have both forms, and whole
// rows of sources with every alpha (no all-opaque or all-transparent vector
// to skip), each timed with the vector kernels and with the tables alone,
// and the ratio printed.
// Each form runs in batches of at least 50 ms; the fastest batch counts, as
// other work on the machine only ever slows one down.
#include "runtime/display/screen.h"
#include "runtime/image/blend_kernels.h"
#include "runtime/image/colour.h"
#include "runtime/image/draw.h"
#include "runtime/image/image_store.h"
#include "runtime/image/pixel_rows.h"
#include "runtime/image/put_image.h"
#include "support/bench_inputs.h"

#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int width = 640;
constexpr int height = 480;

// Nanoseconds per call of the fastest batch.
double time_per_call(const std::function<void()>& call)
{
    using clock = std::chrono::steady_clock;
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    int64_t calls = 1;
    for (;;) {
        const clock::time_point start = clock::now();
        for (int64_t i = 0; i < calls; ++i)
            call();
        if (seconds(clock::now() - start) >= 0.05)
            break;
        calls *= 2;
    }
    double best = 1e300;
    for (int batch = 0; batch < 5; ++batch) {
        const clock::time_point start = clock::now();
        for (int64_t i = 0; i < calls; ++i)
            call();
        best = std::min(best, seconds(clock::now() - start) / double(calls));
    }
    return best * 1e9;
}

// Times call with the vector kernels and with the tables, over pixels
// pixels a call, and prints both and their ratio.
void compare(const char* name, int64_t pixels, const std::function<void()>& call)
{
    blend_tables.vector_rows = true;
    const double vector_ns = time_per_call(call);
    blend_tables.vector_rows = false;
    const double table_ns = time_per_call(call);
    blend_tables.vector_rows = true;
    std::printf("%-22s %10.0f ns %8.1f Mpixel/s %10.0f ns %8.1f Mpixel/s %7.2fx\n", name,
                vector_ns, double(pixels) / vector_ns * 1e3, table_ns,
                double(pixels) / table_ns * 1e3, table_ns / vector_ns);
}

// The alpha-4 black box that fades phase 2.
void demo_box()
{
    varied_demo_screen();
    const uint32_t black4 = make_rgba(0, 0, 0, 4, 0, 0);
    compare("demo_box", int64_t(width) * height,
            [&] { draw_line(0, 0, 640, 480, black4, 2, 0, 9); });
}

// The 107x139 picture put unscaled, doubled and halved.
void put_107x139(const char* name, double scale)
{
    varied_demo_screen();
    const ImageHandle picture = soft_picture(107, 139);
    const int32_t w = int32_t(107 * scale), h = int32_t(139 * scale);
    compare(name, int64_t(w) * h, [&] {
        if (scale == 1.0)
            put_image(200, 150, 0, 0, picture, 0, 0, 0, 0, 0, 9);
        else
            put_image(200, 150, 200 + w - 1, 150 + h - 1, picture, 0, 0, 0, 0, 0, 13);
    });
}

// A 640x480 copy from a source whose alphas take every value, read
// contiguously or through the columns of a halving scale.
void rows_any_alpha(const char* name, bool halved)
{
    std::vector<uint32_t> source(size_t(2 * width) * height), destination(size_t(width) * height);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint32_t(i * 2654435761u);
    for (size_t i = 0; i < destination.size(); ++i)
        destination[i] = uint32_t(i * 40503u) | 0xFF000000u;
    std::vector<int32_t> rows(height), columns(width);
    for (int32_t k = 0; k < height; ++k)
        rows[size_t(k)] = k;
    for (int32_t x = 0; x < width; ++x)
        columns[size_t(x)] = 2 * x;
    const RowCopy copy{destination.data(), size_t(width), source.data(), size_t(2 * width),
                       2 * width, rows.data(), height, halved ? columns.data() : nullptr,
                       0, width};
    compare(name, int64_t(width) * height, [&] { blend_rows(copy); });
}

}  // namespace

int main()
{
    std::printf("kernels on %s; tables alone for comparison\n",
                hwy::TargetName(vector_blend_target()));
    std::printf("%-22s %30s %30s %8s\n", "case", "vector kernels", "tables", "ratio");
    demo_box();
    put_107x139("put_107x139/unscaled", 1.0);
    put_107x139("put_107x139/x2", 2.0);
    put_107x139("put_107x139/x0_5", 0.5);
    rows_any_alpha("rows_any_alpha", false);
    rows_any_alpha("rows_any_alpha/halved", true);
    return 0;
}
