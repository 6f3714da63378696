// Building the blend and alpha tables, once per process.
//
// Threads: program thread, before the first 32-bit image exists; the tables
// are read-only afterwards and never freed.
#include "runtime/image/colour.h"

#include <new>

BlendTables blend_tables;

bool build_blend_tables()
{
    if (blend_tables.blend && blend_tables.alpha)
        return true;
    auto* blend = new (std::nothrow) BlendTable;
    auto* alpha = new (std::nothrow) AlphaTable;
    if (!blend || !alpha) {
        delete blend;
        delete alpha;
        return false;
    }
    // The nearest integer to the exact quotient; it is never a tie, so the
    // + 127 rounding is exact.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; ++d)
                blend->entry[a][s][d] = uint8_t((d * (255 - a) + s * a + 127) / 255);
    for (uint32_t i = 0; i < 256; ++i)
        for (uint32_t j = 0; j < 256; ++j)
            alpha->entry[i][j] = uint8_t((255 * 255 - (255 - i) * (255 - j) + 127) / 255);
    blend_tables.blend = blend;
    blend_tables.alpha = alpha;
    return true;
}
