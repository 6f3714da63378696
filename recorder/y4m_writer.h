// Writing the video as a YUV4MPEG2 stream: uncompressed, full-resolution
// colour (4:4:4) in the BT.601 studio range that video tools assume without
// being told. Single-threaded.
#pragma once

#include "recorder/picture.h"

#include <cstdio>
#include <string>
#include <vector>

struct Y4mWriter {
    std::FILE* file = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> planes;  // one frame's Y, U and V planes
    int error = 0;                // errno of the first failure
};

// Creates path anew; the header is written with the first frame, whose size the
// stream keeps.
bool y4m_open(Y4mWriter& writer, const std::string& path);
// Each false when the file cannot be written; error says why.
bool y4m_write(Y4mWriter& writer, const Picture& frame);
bool y4m_finish(Y4mWriter& writer);
