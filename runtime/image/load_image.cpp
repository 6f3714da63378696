// load_image: mode checks, the whole file read into memory, decoding by the
// format the first bytes announce, and the new image made from the pixels.
//
// Threads: program thread only.
#include "runtime/image/load_image.h"

#include "runtime/core/errors.h"
#include "runtime/image/picture_decoders.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

constexpr int32_t hardware_mode = 33;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file in one block, or false when it cannot be opened, is longer
// than a signed 32-bit count (the decoders' length type), cannot be held in
// memory, or reads short.
bool read_whole_file(const std::string& path, std::unique_ptr<uint8_t[]>* bytes, int32_t* length)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size < 0 || size > INT32_MAX || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    // One byte more than the file so an empty file still gets a block.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]);
    if (!block)
        return false;
    if (std::fread(block.get(), 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size))
        return false;
    *bytes = std::move(block);
    *length = static_cast<int32_t>(size);
    return true;
}

// Turns the loaded 32-bit image into a hardware image. Hardware images belong
// to a facility this system does not have, so copy_image refuses mode 33; the
// 32-bit image is then released so that the failed call leaves nothing.
ImageHandle make_hardware_image(ImageHandle image)
{
    const ImageHandle hardware = copy_image(image, hardware_mode, copy_image_mode_given);
    if (hardware < -1) {
        free_image(image, free_image_handle_given);
        return hardware;
    }
    destroy_image(-image);
    return error_pending() ? 0 : -1;
}

}  // namespace

ImageHandle load_image(const TextString& name, int32_t mode, uint32_t passed)
{
    if (error_pending())
        return 0;
    bool hardware_request = false;
    if (mode == hardware_mode) {
        hardware_request = true;
        mode = 32;
    }
    if (passed & load_image_mode_given) {
        if (mode != 32 && mode != 256) {
            raise_error(5);
            return 0;
        }
    } else {
        const ImageRecord* destination = destination_record();
        if (destination != nullptr && destination->text_mode) {
            raise_error(5);
            return 0;
        }
        mode = -1;
    }
    if (name.length <= 0 || mode == 256)
        return -1;

    // The name's bytes as they stand; a zero byte ends the name, as it does
    // for the operating system.
    std::unique_ptr<uint8_t[]> bytes;
    int32_t length = 0;
    if (!read_whole_file(std::string(name.view()), &bytes, &length))
        return -1;

    DecodedPicture picture;
    decode_picture(bytes.get(), length, &picture);
    bytes.reset();
    if (!picture.decoded())
        return -1;

    const ImageHandle image = new_image(picture.width, picture.height, 32, new_image_mode_given);
    if (image >= -1)
        return image;  // -1: no memory for it; 0: it raised an ErrorCode
    ImageRecord* record = resolve_image(image);
    if (record == nullptr)
        return 0;
    std::memcpy(record->pixels, picture.pixels.get(),
                static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
    picture.pixels.reset();

    if (hardware_request)
        return make_hardware_image(image);
    return image;
}
