// Every subsystem's state as process start-up leaves it, on the headless
// backend: unit tests start (and end) each case from there instead of each
// picking the globals it thinks it touches.
//
// Threads: test thread only, with no runtime thread running.
#pragma once

#include <gtest/gtest.h>

// Puts every subsystem's state struct back to its initial values, holding no
// image, frame or sound: what a case leaves behind, so that nothing the
// runtime owns outlives the test program's globals.
void clear_runtime();

// The runtime as process start-up leaves it: clear_runtime (the headless
// platform, core, low memory, return stack and temporary strings, sound,
// window, keyboard, frame slots and image store), then the start-up steps
// that fill them: the frame hooks, the reserved image slots, the lock keys
// taken from the (headless) system and the start-up images. The audio
// device is not opened; tests that play open it themselves.
void reset_runtime();

// A fresh runtime for each case, cleared after it. Fixtures derived from it
// call its SetUp first and add their own set-up on top.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { reset_runtime(); }
    void TearDown() override { clear_runtime(); }
};
