// Whole-file reading for sound_open.
//
// Threads: any.
#include "runtime/sound/sound_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool read_sound_file(std::string_view name, std::vector<uint8_t>* bytes)
{
    std::string path(name);
    // The unique_ptr with FileCloser closes the file on every return below, including each early
    // false.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    long length = std::ftell(file.get());
    // An ftell failure returns -1, which length < 0 catches; the INT32_MAX cap keeps the size
    // within a signed 32-bit length.
    if (length < 0 || length > INT32_MAX || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    try {
        bytes->resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // An empty file skips fread and returns true with bytes empty; a short read returns false
    // after bytes has already been resized.
    if (length > 0 && std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size())
        return false;
    return true;
}
