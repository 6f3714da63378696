// Frames as the recorder keeps them. A ScreenCopy is the screen's pixels as
// stored (bytes blue, green, red, alpha), taken on the recorder's thread and
// turned into PNG rows on another; a Picture is 8-bit red, green, blue per
// pixel for the video. Both drop alpha: the screen is shown opaque. Rows run
// from the top.
//
// Threads: each value belongs to one thread at a time.
#pragma once

#include <vazizuvo/capture.h>

#include <cstdint>
#include <vector>


struct ScreenCopy {
    int32_t width = 0;
    int32_t height = 0;
    bool blank = false;          // shows black: the pixels are not kept
    std::vector<uint8_t> bgra;   // width * height * 4 bytes unless blank
};

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes
};

// The captured frame kept: its pixels, or black at its size.
void copy_screen(const CapturedFrame& screen, ScreenCopy* out);
void picture_from_screen(const CapturedFrame& screen, Picture* out);

// source placed at the top-left of a black width x height picture, for a
// video whose size was fixed by its first frame.
void fit_picture(const Picture& source, int32_t width, int32_t height, Picture* out);
