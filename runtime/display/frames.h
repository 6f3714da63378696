// Frame building and hand-over from the drawing threads to the presenter.
#pragma once

#include <atomic>
#include <cstdint>

struct PresentationState {
    // 1 automatic presentation on; 0 off; -1 switch-off requested.
    std::atomic<int32_t> auto_display{1};

    void reset();
};

extern PresentationState presentation;

void init_frame_slots();
void build_frame();
void display_frame();
