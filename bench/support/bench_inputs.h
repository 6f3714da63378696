// Inputs that several benchmarks build alike, so that their figures are of
// the same work: the demo's 640x480 screen and a picture like the demo's.
#pragma once

#include "runtime/image/image_store.h"

#include <cstdint>

// An image store as the program starts it (startup images only) with a
// 640x480 screen selected for drawing; returns the screen.
ImageHandle fresh_demo_screen();

// Opaque colours that differ from pixel to pixel, as on the screen after a
// few frames: neither a blend nor a comparison can take a shortcut.
void fill_varied(uint32_t* pixels, int32_t count);

// fresh_demo_screen with fill_varied over the whole screen.
ImageHandle varied_demo_screen();

// An opaque middle fading to transparent corners, as the demo's pictures.
ImageHandle soft_picture(int32_t width, int32_t height);
