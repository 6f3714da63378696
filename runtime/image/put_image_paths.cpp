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
#include "runtime/image/scaled_span.h"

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

// One destination row from source row in_row, read at the plan's columns:
// a palette row, or a 32-bit row copied unscaled without blending.
template <Transfer kind>
void transfer_row(uint8_t* out, const uint8_t* in_row, const CopyPlan& plan,
                  const ImageRecord& source, std::vector<uint8_t>& gathered)
{
    int32_t count = plan.width;
    if constexpr (kind == Transfer::copy32) {
        std::memcpy(out, in_row + size_t(plan.first_column) * 4, size_t(count) * 4);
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

// The blended and the gathered 32-bit copies go whole to the row functions,
// which look at the column list once for all rows.
RowCopy row_copy(const ImageRecord& source, ImageRecord& destination, const CopyPlan& plan)
{
    return RowCopy{destination.words() + size_t(plan.dy1) * size_t(destination.width) +
                       size_t(plan.dx1),
                   size_t(destination.width),
                   source.words(),
                   size_t(source.width),
                   source.width,
                   plan.rows,
                   plan.height,
                   plan.columns,
                   plan.first_column,
                   plan.width};
}

void run(const ImageRecord& source, ImageRecord& destination, const CopyPlan& plan)
{
    switch (transfer_kind(source, destination)) {
    case Transfer::blend32: blend_rows(row_copy(source, destination, plan)); break;
    case Transfer::copy32:
        if (plan.columns)
            copy_gathered_rows(row_copy(source, destination, plan));
        else
            run_plan<Transfer::copy32>(source, destination, plan);
        break;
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
    ScaledSpan x = scaled_span(c.dx1, c.dx2, c.sx1, c.sx2, mirror_x);
    ScaledSpan y = scaled_span(c.dy1, c.dy2, c.sy1, c.sy2, mirror_y);
    clip_scaled_span(x, destination.width, source.width);
    clip_scaled_span(y, destination.height, source.height);
    if (x.d2 < x.d1 || y.d2 < y.d1)
        return;

    int32_t width = int32_t(x.d2 - x.d1 + 1);
    int32_t height = int32_t(y.d2 - y.d1 + 1);
    // Each row restarts the column position at f1 - step and adds step
    // before every pixel, so all rows share one list of source columns.
    std::vector<int32_t> rows;
    std::vector<int32_t> columns;
    if (!sample(y.f1, y.step, height, y.mirror, y.stepped, source.height, rows) ||
        !sample((x.f1 - x.step) + x.step, x.step, width, x.mirror, x.stepped, source.width,
                columns))
        return;
    CopyPlan plan{int32_t(x.d1), int32_t(y.d1), width, height, rows.data(), columns.data(), 0};
    run(source, destination, plan);
}
