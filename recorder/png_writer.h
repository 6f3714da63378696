// Writing one picture as an 8-bit RGB PNG file, tuned for speed: every row
// uses the "up" filter (no per-row search) and ISA-L's deflate compresses at
// its fastest level, several times quicker than zlib at its fastest at a
// similar size. The bytes depend on the picture alone. Each call works in
// buffers of the calling thread, so several threads may write at once.
#pragma once

#include "recorder/picture.h"

#include <string>

// Writes the screen copy at path (made anew) as an RGB picture; false with
// *error set to the errno when it cannot be encoded or written, and then no
// file is left at path.
bool write_png(const std::string& path, const ScreenCopy& screen, int* error);
