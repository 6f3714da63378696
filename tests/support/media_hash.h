// FNV-1a 64 over the bytes of decoded media, for tests that pin a decoder's
// output to fixed values on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// Hashes the values' bytes in little-endian order, whatever the host's.
template <typename T>
uint64_t fnv1a64(const std::vector<T>& values)
{
    uint64_t hash = 0xcbf29ce484222325u;
    for (const T& value : values) {
        const uint64_t bits = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
        for (size_t byte = 0; byte < sizeof(T); ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xFF;
            hash *= 0x100000001b3u;
        }
    }
    return hash;
}
