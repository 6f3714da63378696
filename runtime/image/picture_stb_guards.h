// Inputs on which the packaged stb_image (2.27) reads or writes outside its
// own blocks. The general adapter refuses them before stb_image sees them, so
// that no file, however damaged, reaches those faults.
//
// Threads: any thread; no state.
#pragma once

#include <cstdint>

// True when stb_image must not be given these bytes.
bool stb_would_misread(const uint8_t* bytes, int32_t length);
