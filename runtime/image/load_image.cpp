// load_image: mode checks, the whole file read into memory, decoding by the
// format the first bytes announce, and the new image made from the pixels.
//
// Threads: program thread only.
#include "runtime/image/load_image.h"

#include "runtime/core/errors.h"
#include "runtime/image/picture/decode_picture.h"
#include "runtime/platform/platform.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t hardware_mode = 33;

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
    std::vector<uint8_t> bytes;
    if (!read_regular_file(std::string(name.view()), &bytes))
        return -1;

    DecodedPicture picture;
    decode_picture(bytes.data(), static_cast<int32_t>(bytes.size()), &picture);
    bytes = std::vector<uint8_t>();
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
