// Picture file loading: a PNG, BMP, JPEG or any other picture stb_image reads
// becomes a new off-screen 32-bit image.
//
// Threads: program thread only.
#pragma once

#include <vazizuvo/image.h>

#include "runtime/core/text_string.h"
#include "runtime/image/image_store.h"

#include <cstdint>

