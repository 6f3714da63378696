// Picture file loading: a PNG, BMP, JPEG or any other picture stb_image reads
// becomes a new off-screen 32-bit image.
//
// Threads: program thread only.
#pragma once

#include "runtime/core/text_string.h"
#include "runtime/image/image_store.h"

#include <cstdint>

// Bits of load_image's passed.
constexpr uint32_t load_image_mode_given = 1;

// The new image's handle; -1 when no picture could be loaded (missing or
// undecodable file, a picture over the size limits of picture/size_limits.h,
// empty name, mode 256); 0 when an ErrorCode was raised
// (a mode other than 32, 33 or 256; no mode while the destination is a text
// page) or one was already pending.
ImageHandle load_image(const TextString& name, int32_t mode, uint32_t passed);
