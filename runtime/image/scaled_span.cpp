// The per-axis clipping of the scaled copy: first to the destination image,
// then to the source image, each cut taken off the end it belongs to (the far
// end when the axis is mirrored).
#include "runtime/image/scaled_span.h"

#include <algorithm>

namespace {

// Whole source pixels to cut, as the integer part of a quotient that may be
// far beyond any image.
int64_t whole_steps(double value)
{
    return int64_t(std::clamp(value, -1e15, 1e15));
}

void clip_to_destination(ScaledSpan& s, int64_t size)
{
    if (s.d1 < 0) {
        if (s.mirror)
            s.f2 += double(s.d1) * s.step;
        else
            s.f1 -= s.step * double(s.d1);
        s.d1 = 0;
    }
    if (s.d2 >= size) {
        int64_t n = s.d2 - size + 1;
        if (s.mirror)
            s.f1 += double(n) * s.step;
        else
            s.f2 -= s.step * double(n);
        s.d2 = size - 1;
    }
}

void clip_to_source(ScaledSpan& s, double size)
{
    // A single destination pixel has no step to cut by; sampling checks it.
    if (!s.stepped)
        return;
    if (s.f1 < -near_edge_limit) {
        int64_t n = whole_steps((-s.f1 - source_edge_reach) / s.step + 1);
        if (s.mirror)
            s.d2 -= n;
        else
            s.d1 += n;
        s.f1 += double(n) * s.step;
    }
    if (s.f2 > size - far_edge_limit) {
        int64_t n = whole_steps((s.f2 - (size - far_edge_reach)) / s.step + 1);
        if (s.mirror)
            s.d1 += n;
        else
            s.d2 -= n;
        s.f2 -= s.step * double(n);
    }
}

}  // namespace

ScaledSpan scaled_span(int64_t d1, int64_t d2, int64_t s1, int64_t s2, bool mirror)
{
    ScaledSpan span{};
    span.d1 = d1;
    span.d2 = d2;
    span.f1 = double(s1) - source_edge_reach;
    span.f2 = double(s2) + source_edge_reach;
    int64_t length = d2 - d1;
    span.stepped = length != 0;
    span.step = span.stepped ? (span.f2 - span.f1) / double(length) : 0.0;
    span.mirror = mirror;
    return span;
}

void clip_scaled_span(ScaledSpan& span, int64_t destination_size, int32_t source_size)
{
    clip_to_destination(span, destination_size);
    clip_to_source(span, double(source_size));
}
