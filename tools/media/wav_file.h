// Writes a stereo mix as a 16-bit PCM RIFF WAVE file.
#pragma once

#include <string>

#include "synth.h"

namespace media {

// False with a message on stderr when the file cannot be written.
bool write_wav(const StereoMix& mix, const std::string& path);

}  // namespace media
