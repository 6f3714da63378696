// Figures of a run of counted pictures: pictures per second and the gaps
// between consecutive pictures.
#pragma once

#include <vector>

struct GapFigures {
    double frames_per_second = 0;
    double median_gap_ms = 0;
    double p95_gap_ms = 0;
    double max_gap_ms = 0;
};

// times_ms are the arrival times of the counted pictures in increasing
// order, measured over duration_ms. A percentile is the gap at that rank in
// the sorted gaps (nearest rank); with fewer than two pictures every gap is 0.
GapFigures gap_figures(const std::vector<double>& times_ms, double duration_ms);
