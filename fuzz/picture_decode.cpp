// Fuzzing harness for picture decoding: the bytes go through format
// recognition, the format's adapter and the fallback, exactly as load_image
// hands a file's bytes over.
//
// Two things make faults inside the decoding libraries visible, not only in
// the runtime's own code:
// - stb_image is compiled here from its packaged header, with the sanitizers
//   and coverage of this build; the harness's definitions take the place of
//   libstb.so's for every caller in this executable.
// - LodePNG and libjpeg are used as shipped (not instrumented), so the input
//   is copied to end exactly where an inaccessible page begins: any read past
//   its last byte faults at once.
// Undefined behaviour stops the run like a memory fault, except for three
// kinds of arithmetic slip inside stb_image that damaged files provoke and
// this project cannot change: over-long shifts of its bit reader (a JPEG
// running out of data mid-scan), signed overflow, and copies of zero bytes
// to a null block (an empty first PNG data chunk). Any memory fault they
// lead to still stops the run.
//
// Run (seed it with pictures of every format, e.g. the image fixtures):
//   build-fuzz/bin/fuzz_picture_decode CORPUS SEEDS -timeout=10
//       -max_total_time=600 -rss_limit_mb=2048
// Every input that ever fails goes into tests/fixtures/pictures/crashes/.
#pragma clang attribute push(__attribute__((no_sanitize("shift", "signed-integer-overflow",     \
                                                       "nonnull-attribute"))),                \
                             apply_to = function)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma clang attribute pop

#include "runtime/image/picture/decode_picture.h"
#include "runtime/image/picture/size_limits.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t fenced_room = 8 << 20;  // larger inputs go unfenced

// Room for the input followed by a page that may not be touched.
uint8_t* fenced_end()
{
    static uint8_t* end = [] {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* region = mmap(nullptr, fenced_room + page, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED)
            std::abort();
        uint8_t* guard = static_cast<uint8_t*>(region) + fenced_room;
        if (mprotect(guard, page, PROT_NONE) != 0)
            std::abort();
        return guard;
    }();
    return end;
}

}  // namespace

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT32_MAX)
        return 0;
    const uint8_t* bytes = data;
    if (size <= fenced_room) {
        uint8_t* start = fenced_end() - size;
        std::memcpy(start, data, size);
        bytes = start;
    }
    DecodedPicture picture;
    decode_picture(bytes, static_cast<int32_t>(size), &picture);
    if (picture.decoded()) {
        // PIC is the densest format any adapter accepts; a GIF's logical
        // screen, which no byte codes, is held to its own ceiling instead.
        const bool gif_screen = picture_size_allowed(picture.width, picture.height, INT32_MAX, 1) &&
                                int64_t{picture.width} * picture.height <= largest_gif_screen_pixels;
        if (!(picture_size_allowed(picture.width, picture.height, static_cast<int32_t>(size),
                                   pic_pixels_per_byte) ||
              gif_screen) ||
            picture.pixels == nullptr)
            std::abort();
        // Reading the last pixel shows a block shorter than its size.
        const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
        volatile uint32_t last = picture.pixels.get()[count - 1];
        (void)last;
    }
    return 0;
}
