// libFuzzer harness for sound decoding: the bytes go through the whole path
// of sound_open after the file is read (recognition, the MP3, WAV and Ogg
// adapters, conversion to 16 bits, resampling and the channel split).
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"

#include <cstdint>
#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT32_MAX)
        return 0;
    sound_open_bytes(data, static_cast<int32_t>(size));
    sound.reset();
    return 0;
}
