// Reading a sound file whole into memory.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Reads the named file (relative names against the current directory) into
// bytes. False when it cannot be opened or read, or holds more bytes than a
// signed 32-bit length counts.
bool read_sound_file(std::string_view name, std::vector<uint8_t>* bytes);
