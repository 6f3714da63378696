// One axis of the scaled copy: the destination span, the stretch of source
// positions that feeds it, and the clipping of both to their images. The
// copy applies it to x and to y alike.
//
// Threads: program thread.
#pragma once

#include <cstdint>

// A source span reaches just under half a pixel beyond the centres of its
// end pixels, so that rounding never picks a pixel outside it.
constexpr double source_edge_reach = 0.499999;
// A source position below minus this, or above the source size minus
// far_edge_limit, lies outside the source and is clipped away.
constexpr double near_edge_limit = 0.4999999;
constexpr double far_edge_limit = 0.5000001;
// Where the far edge's cut is measured from: the source size minus this.
constexpr double far_edge_reach = 0.500001;

struct ScaledSpan {
    int64_t d1, d2;  // destination pixels, d1 <= d2 unless clipped away
    double f1, f2;   // source positions of d1 and d2 (d2 and d1 when mirrored)
    double step;     // source distance between neighbouring destination pixels; 0 for one pixel
    bool mirror;     // the source runs the other way
    bool stepped;    // the destination spans more than one pixel before clipping
};

// The span from ordered corners d1 <= d2 and s1 <= s2.
ScaledSpan scaled_span(int64_t d1, int64_t d2, int64_t s1, int64_t s2, bool mirror);

// Cuts the span to destination pixels [0, destination_size - 1], moving the
// source end that feeds the cut part, then takes whole destination pixels
// off wherever the source positions leave the source's [0, source_size - 1].
// Afterwards d2 < d1 when nothing is left.
void clip_scaled_span(ScaledSpan& span, int64_t destination_size, int32_t source_size);
