// The standard palettes of the palette screen modes and text pages.
//
// Threads: constant data, read by the program thread.
#pragma once

#include <cstdint>

// Writes mode's standard colours to the start of a 256-entry palette; the
// entries beyond the mode's colours are left as they are.
void fill_standard_palette(int32_t mode, uint32_t* palette);
