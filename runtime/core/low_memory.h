// The emulated low-memory block of the classic PC. The key ring and keyboard
// status bytes live inside it (display/keyboard), and the housekeeping thread
// keeps the timer-tick count at 0x46C-0x46E.
//
// Threads: bytes shared between threads are read and written through
// low_memory_load/low_memory_store, one indivisible byte access each; every
// byte has one writing thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct LowMemoryArea {
    static constexpr size_t size = 0x10FFF3;
    alignas(64) uint8_t bytes[size];

    void reset();  // zero the whole block
};

extern LowMemoryArea low_memory;

// The compiler's atomic built-ins rather than std::atomic_ref, which not every
// C++ library we build with has (Emscripten's lacks it); the same
// acquire/release accesses either way.
inline uint8_t low_memory_load(size_t offset)
{
    return __atomic_load_n(&low_memory.bytes[offset], __ATOMIC_ACQUIRE);
}

inline void low_memory_store(size_t offset, uint8_t value)
{
    __atomic_store_n(&low_memory.bytes[offset], value, __ATOMIC_RELEASE);
}
