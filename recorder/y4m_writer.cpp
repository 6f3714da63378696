// YUV4MPEG2 output.
#include "recorder/y4m_writer.h"

#include "recorder/output_file.h"
#include "recorder/video_timeline.h"

#include <cerrno>

namespace {

// BT.601 in 8-bit integer form, studio range (Y 16-235, U and V 16-240).
void to_yuv(const uint8_t* rgb, uint8_t* y, uint8_t* u, uint8_t* v)
{
    // Example: white (255, 255, 255) gives Y = ((220 * 255 + 128) >> 8) + 16 = 235, with U and V
    // at 128; black gives Y = 16.
    int r = rgb[0], g = rgb[1], b = rgb[2];
    *y = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    *u = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    *v = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

// Keeps the reason of the first failure; false, for returning.
bool fail(Y4mWriter& writer, int error)
{
    if (writer.error == 0)
        writer.error = error;
    return false;
}

}  // namespace

bool y4m_open(Y4mWriter& writer, const std::string& path)
{
    writer = Y4mWriter{};
    writer.file = create_output_file(path);
    // Short-circuit: fail runs only when the file could not be created, and its false becomes the
    // result.
    return writer.file != nullptr || fail(writer, errno);
}

bool y4m_write(Y4mWriter& writer, const Picture& frame)
{
    if (!writer.file || writer.error != 0)
        return false;
    // A width of 0 means no frame has been written yet. The header takes the first frame's size,
    // and every later frame is converted at that stored size.
    if (writer.width == 0) {
        writer.width = frame.width;
        writer.height = frame.height;
        // F rate:1 is the frame rate, Ip marks progressive frames, A1:1 square pixels and C444
        // full-resolution chroma.
        if (std::fprintf(writer.file, "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C444\n", frame.width,
                         frame.height, video_rate) < 0)
            return fail(writer, errno);
    }
    size_t count = static_cast<size_t>(writer.width) * writer.height;
    // Planar layout: all Y bytes, then all U, then all V. A 320x200 frame takes 64000 * 3 = 192000
    // bytes, and the buffer is reused from frame to frame.
    writer.planes.resize(count * 3);
    uint8_t* y = writer.planes.data();
    uint8_t* u = y + count;
    uint8_t* v = u + count;
    const uint8_t* rgb = frame.rgb.data();
    for (size_t i = 0; i < count; ++i)
        to_yuv(rgb + i * 3, y + i, u + i, v + i);
    // Each frame is written as a FRAME line followed by its three planes.
    if (std::fputs("FRAME\n", writer.file) < 0 ||
        std::fwrite(writer.planes.data(), 1, writer.planes.size(), writer.file) !=
            writer.planes.size())
        return fail(writer, errno);
    return true;
}

bool y4m_finish(Y4mWriter& writer)
{
    if (!writer.file)
        return false;
    // Closes even after an earlier failure. The result is false when either the close or any
    // earlier write failed.
    bool ok = std::fclose(writer.file) == 0 || fail(writer, errno);
    writer.file = nullptr;
    return ok && writer.error == 0;
}
