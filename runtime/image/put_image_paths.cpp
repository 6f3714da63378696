// The unscaled and scaled copy paths and the pixel transfer rule.
//
// Every clip happens before the pixel loops; a loop is chosen once per call
// by the transfer kind, and mirrored or scaled rows read their source through
// one list of columns computed per call.
//
// Threads: program thread.
#include "runtime/image/put_image_paths.h"

#include "runtime/core/round_to_int.h"
#include "runtime/image/pixel_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

enum class Transfer { blend32, copy32, palette_to_32, palette_to_palette };

Transfer transfer_kind(const ImageRecord& source, const ImageRecord& destination)
{
    if (!source.is_32bit())
        return destination.is_32bit() ? Transfer::palette_to_32 : Transfer::palette_to_palette;
    return source.blend_off || destination.blend_off ? Transfer::copy32 : Transfer::blend32;
}

// Where a copy lands and which source rows and columns feed it. Rows and
// columns are listed per destination offset; columns null means the source
// row is read contiguously from first_column.
struct CopyPlan {
    int32_t dx1, dy1, width, height;
    const int32_t* rows;
    const int32_t* columns;
    int32_t first_column;
};

// Palette rows of a scaled or mirrored copy are gathered into a contiguous
// row first; 32-bit rows are gathered and moved in one pass by the row
// functions.
const uint8_t* palette_source(const uint8_t* in_row, const CopyPlan& plan,
                              std::vector<uint8_t>& gathered)
{
    if (!plan.columns)
        return in_row + plan.first_column;
    for (int32_t x = 0; x < plan.width; ++x)
        gathered[size_t(x)] = in_row[plan.columns[x]];
    return gathered.data();
}

// One destination row from source row in_row, read at the plan's columns.
template <Transfer kind>
void transfer_row(uint8_t* out, const uint8_t* in_row, const CopyPlan& plan,
                  const ImageRecord& source, std::vector<uint8_t>& gathered)
{
    int32_t count = plan.width;
    if constexpr (kind == Transfer::blend32 || kind == Transfer::copy32) {
        auto* target = reinterpret_cast<uint32_t*>(out);
        auto* row = reinterpret_cast<const uint32_t*>(in_row);
        if (kind == Transfer::blend32 && plan.columns)
            blend_gathered_row(target, row, source.width, plan.columns, count);
        else if (kind == Transfer::blend32)
            blend_row(target, row + plan.first_column, count);
        else if (plan.columns)
            copy_gathered_row(target, row, source.width, plan.columns, count);
        else
            std::memcpy(target, row + plan.first_column, size_t(count) * 4);
    } else if constexpr (kind == Transfer::palette_to_32) {
        const uint8_t* in = palette_source(in_row, plan, gathered);
        uint32_t* target = reinterpret_cast<uint32_t*>(out);
        const uint32_t* palette = source.palette;
        int32_t skip = source.transparent_index;
        for (int32_t x = 0; x < count; ++x)
            if (in[x] != skip)
                target[x] = palette[in[x]];
    } else {
        const uint8_t* in = palette_source(in_row, plan, gathered);
        int32_t skip = source.transparent_index;
        for (int32_t x = 0; x < count; ++x)
            if (in[x] != skip)
                out[x] = in[x];
    }
}

template <Transfer kind>
void run_plan(const ImageRecord& source, ImageRecord& destination, const CopyPlan& plan)
{
    constexpr size_t in_size = kind == Transfer::blend32 || kind == Transfer::copy32 ? 4 : 1;
    constexpr size_t out_size = kind == Transfer::palette_to_palette ? 1 : 4;
    size_t in_stride = size_t(source.width) * in_size;
    size_t out_stride = size_t(destination.width) * out_size;
    std::vector<uint8_t> gathered(plan.columns && in_size == 1 ? size_t(plan.width) : 0);
    for (int32_t k = 0; k < plan.height; ++k) {
        const uint8_t* in_row = source.pixels + size_t(plan.rows[k]) * in_stride;
        uint8_t* out = destination.pixels + size_t(plan.dy1 + k) * out_stride +
                       size_t(plan.dx1) * out_size;
        transfer_row<kind>(out, in_row, plan, source, gathered);
    }
}

void run(const ImageRecord& source, ImageRecord& destination, const CopyPlan& plan)
{
    switch (transfer_kind(source, destination)) {
    case Transfer::blend32: run_plan<Transfer::blend32>(source, destination, plan); break;
    case Transfer::copy32: run_plan<Transfer::copy32>(source, destination, plan); break;
    case Transfer::palette_to_32:
        run_plan<Transfer::palette_to_32>(source, destination, plan);
        break;
    case Transfer::palette_to_palette:
        run_plan<Transfer::palette_to_palette>(source, destination, plan);
        break;
    }
}

// A span is mirrored when exactly one of the two runs backwards; a span of
// a single pixel runs neither way.
bool mirrored(int64_t d1, int64_t d2, int64_t s1, int64_t s2)
{
    return (d2 < d1 && s1 < s2) || (s2 < s1 && d1 < d2);
}

void order(int64_t& a, int64_t& b)
{
    if (b < a)
        std::swap(a, b);
}

// Cuts a destination span to [0, size - 1], taking the same pixels off the
// source span: at its near end, or its far end when mirrored.
void clip_unscaled(int64_t& d1, int64_t& d2, int64_t& s1, int64_t& s2, int64_t size,
                   bool mirror)
{
    if (d1 < 0) {
        if (mirror)
            s2 += d1;
        else
            s1 -= d1;
        d1 = 0;
    }
    if (d2 >= size) {
        int64_t n = d2 - size + 1;
        if (mirror)
            s1 += n;
        else
            s2 -= n;
        d2 = size - 1;
    }
}

// Whole source pixels to cut, as the integer part of a quotient that may be
// far beyond any image.
int64_t whole_steps(double value)
{
    return int64_t(std::clamp(value, -1e15, 1e15));
}

// Source positions by repeated addition from start, one per step, listed
// per destination offset. A span that source clipping has treated keeps to
// the source (the clamp only guards against rounding drift); a one-pixel
// span, which that clipping leaves alone, gives false when it falls outside.
bool sample(double start, double step, int32_t count, bool mirror, bool clipped, int32_t size,
            std::vector<int32_t>& out)
{
    out.resize(size_t(count));
    double position = start;
    for (int32_t k = 0; k < count; ++k) {
        int32_t index = round_to_int(position);
        if (index < 0 || index >= size) {
            if (!clipped)
                return false;
            index = std::clamp(index, 0, size - 1);
        }
        out[size_t(mirror ? count - 1 - k : k)] = index;
        position += step;
    }
    return true;
}

}  // namespace

void put_unscaled(const ImageRecord& source, ImageRecord& destination, PutCorners c)
{
    bool mirror_x = mirrored(c.dx1, c.dx2, c.sx1, c.sx2);
    bool mirror_y = mirrored(c.dy1, c.dy2, c.sy1, c.sy2);
    order(c.dx1, c.dx2);
    order(c.sx1, c.sx2);
    order(c.dy1, c.dy2);
    order(c.sy1, c.sy2);
    clip_unscaled(c.dx1, c.dx2, c.sx1, c.sx2, destination.width, mirror_x);
    clip_unscaled(c.dy1, c.dy2, c.sy1, c.sy2, destination.height, mirror_y);
    clip_unscaled(c.sx1, c.sx2, c.dx1, c.dx2, source.width, mirror_x);
    clip_unscaled(c.sy1, c.sy2, c.dy1, c.dy2, source.height, mirror_y);
    if (c.dx2 < c.dx1 || c.dy2 < c.dy1)
        return;

    int32_t width = int32_t(c.dx2 - c.dx1 + 1);
    int32_t height = int32_t(c.dy2 - c.dy1 + 1);
    std::vector<int32_t> rows(static_cast<size_t>(height));
    for (int32_t k = 0; k < height; ++k)
        rows[size_t(k)] = int32_t(mirror_y ? c.sy2 - k : c.sy1 + k);
    std::vector<int32_t> columns;
    if (mirror_x) {
        columns.resize(size_t(width));
        for (int32_t j = 0; j < width; ++j)
            columns[size_t(j)] = int32_t(c.sx2 - j);
    }
    CopyPlan plan{int32_t(c.dx1), int32_t(c.dy1), width, height, rows.data(),
                  mirror_x ? columns.data() : nullptr, int32_t(c.sx1)};
    run(source, destination, plan);
}

void put_scaled(const ImageRecord& source, ImageRecord& destination, PutCorners c)
{
    bool mirror_x = mirrored(c.dx1, c.dx2, c.sx1, c.sx2);
    bool mirror_y = mirrored(c.dy1, c.dy2, c.sy1, c.sy2);
    order(c.dx1, c.dx2);
    order(c.sx1, c.sx2);
    order(c.dy1, c.dy2);
    order(c.sy1, c.sy2);
    int64_t w = c.dx2 - c.dx1;
    int64_t h = c.dy2 - c.dy1;
    double fsx1 = double(c.sx1) - 0.499999;
    double fsx2 = double(c.sx2) + 0.499999;
    double fsy1 = double(c.sy1) - 0.499999;
    double fsy2 = double(c.sy2) + 0.499999;
    double stepx = w != 0 ? (fsx2 - fsx1) / double(w) : 0.0;
    double stepy = h != 0 ? (fsy2 - fsy1) / double(h) : 0.0;

    int64_t dw = destination.width;
    int64_t dh = destination.height;
    if (c.dx1 < 0) {
        if (mirror_x)
            fsx2 += double(c.dx1) * stepx;
        else
            fsx1 -= stepx * double(c.dx1);
        c.dx1 = 0;
    }
    if (c.dy1 < 0) {
        if (mirror_y)
            fsy2 += double(c.dy1) * stepy;
        else
            fsy1 -= stepy * double(c.dy1);
        c.dy1 = 0;
    }
    if (c.dx2 >= dw) {
        int64_t n = c.dx2 - dw + 1;
        if (mirror_x)
            fsx1 += double(n) * stepx;
        else
            fsx2 -= stepx * double(n);
        c.dx2 = dw - 1;
    }
    if (c.dy2 >= dh) {
        int64_t n = c.dy2 - dh + 1;
        if (mirror_y)
            fsy1 += double(n) * stepy;
        else
            fsy2 -= stepy * double(n);
        c.dy2 = dh - 1;
    }

    double sw = source.width;
    double sh = source.height;
    if (w != 0) {
        if (fsx1 < -0.4999999) {
            int64_t n = whole_steps((-fsx1 - 0.499999) / stepx + 1);
            if (mirror_x)
                c.dx2 -= n;
            else
                c.dx1 += n;
            fsx1 += double(n) * stepx;
        }
        if (fsx2 > sw - 0.5000001) {
            int64_t n = whole_steps((fsx2 - (sw - 0.500001)) / stepx + 1);
            if (mirror_x)
                c.dx1 += n;
            else
                c.dx2 -= n;
            fsx2 -= stepx * double(n);
        }
    }
    if (h != 0) {
        if (fsy1 < -0.4999999) {
            int64_t n = whole_steps((-fsy1 - 0.499999) / stepy + 1);
            if (mirror_y)
                c.dy2 -= n;
            else
                c.dy1 += n;
            fsy1 += double(n) * stepy;
        }
        if (fsy2 > sh - 0.5000001) {
            int64_t n = whole_steps((fsy2 - (sh - 0.500001)) / stepy + 1);
            if (mirror_y)
                c.dy1 += n;
            else
                c.dy2 -= n;
            fsy2 -= stepy * double(n);
        }
    }
    if (c.dx2 < c.dx1 || c.dy2 < c.dy1)
        return;

    int32_t width = int32_t(c.dx2 - c.dx1 + 1);
    int32_t height = int32_t(c.dy2 - c.dy1 + 1);
    // Each row restarts the column position at fsx1 - stepx and adds stepx
    // before every pixel, so all rows share one list of source columns.
    std::vector<int32_t> rows;
    std::vector<int32_t> columns;
    if (!sample(fsy1, stepy, height, mirror_y, h != 0, source.height, rows) ||
        !sample((fsx1 - stepx) + stepx, stepx, width, mirror_x, w != 0, source.width, columns))
        return;
    CopyPlan plan{int32_t(c.dx1), int32_t(c.dy1), width, height, rows.data(), columns.data(),
                  0};
    run(source, destination, plan);
}
