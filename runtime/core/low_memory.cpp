/*
 * Holds the single emulated low-memory block and zeroes it whole on reset.
 */
#include "runtime/core/low_memory.h"

#include <cstring>

LowMemoryArea low_memory;

void LowMemoryArea::reset()
{
    std::memset(bytes, 0, size);
}
