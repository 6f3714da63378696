// A frame as the recorder keeps it: 8-bit red, green, blue per pixel, rows
// from the top, the screen's alpha dropped because the screen is shown
// opaque. Single-threaded.
#pragma once

#include <cstdint>
#include <vector>

struct ImageRecord;

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes
};

// The picture that presenting screen would show: its pixels for a 32-bit
// screen, a black picture of its size otherwise (the initial text page shows
// blank at 640 x 400, as the frame builder makes it).
void picture_from_screen(const ImageRecord& screen, Picture* out);

// source placed at the top-left of a black width x height picture, for a
// video whose size was fixed by its first frame.
void fit_picture(const Picture& source, int32_t width, int32_t height, Picture* out);
