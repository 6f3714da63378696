/*
 * Turns the arrival times of counted pictures into pictures per second and gap figures.
 * Consecutive differences are sorted once; the median and 95th percentile are picked from them by
 * nearest rank and the maximum is the last sorted gap.
 */
#include "tools/frame_counter/gap_stats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

double nearest_rank(const std::vector<double>& sorted, double percent)
{
    // Example with 5 gaps: 95 percent gives ceil(4.75) = 5, the largest gap, and 50 percent gives
    // ceil(2.5) = 3, the middle one; the clamp keeps the rank within 1 to size, so sorted must
    // hold at least one gap.
    size_t rank = static_cast<size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    rank = std::clamp<size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

}  // namespace

GapFigures gap_figures(const std::vector<double>& times_ms, double duration_ms)
{
    GapFigures figures;
    if (duration_ms > 0)
        figures.frames_per_second = static_cast<double>(times_ms.size()) * 1000.0 / duration_ms;
    // With one or no picture there is no gap, which also keeps nearest_rank from seeing an empty
    // vector.
    if (times_ms.size() < 2)
        return figures;
    std::vector<double> gaps;
    for (size_t i = 1; i < times_ms.size(); ++i)
        gaps.push_back(times_ms[i] - times_ms[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    figures.median_gap_ms = nearest_rank(gaps, 50);
    figures.p95_gap_ms = nearest_rank(gaps, 95);
    figures.max_gap_ms = gaps.back();
    return figures;
}
