#include "runtime/display/frames.h"

PresentationState presentation;

void PresentationState::reset()
{
    auto_display = 1;
}

// FIXME: frame slots arrive with the presenter.
void init_frame_slots()
{
    presentation.reset();
}

void build_frame()
{
    int32_t requested = -1;
    presentation.auto_display.compare_exchange_strong(requested, 0);
}

void display_frame() {}
