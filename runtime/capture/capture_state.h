// The capture's own state: the hooks a recorder gave capture_run. Tests
// reset it between cases.
#pragma once

#include <vazizuvo/capture.h>

struct CaptureState {
    CaptureHooks hooks;

    void reset();
};

extern CaptureState capture;
