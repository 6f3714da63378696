// Copying a rectangle of one image onto a rectangle of another: unscaled or
// nearest-neighbour scaled, mirrored, clipped to both, blended by the source
// alpha on 32-bit images.
//
// Threads: program thread. The frame builder may copy the screen while a put
// is half done; nothing is locked.
#pragma once

#include <vazizuvo/image.h>

#include "runtime/image/image_store.h"

#include <cstdint>

