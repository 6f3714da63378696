// The JPEG adapter: libjpeg-turbo for baseline (SOF0, Huffman, 8-bit)
// colour pictures only, written straight into a blue, green, red, alpha
// block. Every other JPEG is refused here and left to the general decoder.
//
// Threads: any thread; no state. libjpeg reports a fatal fault through
// error_exit, which jumps back here instead of ending the process.
#include "runtime/image/picture/jpeg_decoder.h"

#include "runtime/image/picture/size_limits.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>  // message codes

namespace {

struct JpegSession {
    jpeg_decompress_struct info{};  // zeroed, so destroying after a failed create is safe
    jpeg_error_mgr errors{};
    std::jmp_buf escape;
    bool created = false;
    int frame_marker = 0;  // the SOFn marker code the header carried
    unsigned char* block = nullptr;  // malloc'd, owned until handed over
};

void leave_decoder(j_common_ptr common)
{
    // The session outlives the jump: it belongs to the caller of the
    // function that set the jump point.
    JpegSession* session = static_cast<JpegSession*>(common->client_data);
    std::longjmp(session->escape, 1);
}

// Warnings and traces stay silent; a damaged stream still ends in
// leave_decoder or in a short picture. The frame header's trace is the one
// place this libjpeg tells SOF0 (baseline) from SOF1 (extended sequential).
void note_message(j_common_ptr common, int)
{
    if (common->err->msg_code == JTRC_SOF) {
        JpegSession* session = static_cast<JpegSession*>(common->client_data);
        session->frame_marker = common->err->msg_parm.i[0];
    }
}
void ignore_output(j_common_ptr) {}

// Decodes into session.block; false when the picture is not a baseline
// colour JPEG or is damaged. Only trivially destructible locals live here,
// since libjpeg may jump out of any call below.
bool run_jpeg_decoder(JpegSession& session, const uint8_t* bytes, int32_t length, int32_t* width,
                      int32_t* height)
{
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = leave_decoder;
    session.errors.emit_message = note_message;
    session.errors.output_message = ignore_output;
    // Creation keeps client_data, and may already report a fault.
    session.info.client_data = &session;
    if (setjmp(session.escape) != 0)
        return false;
    session.created = true;
    jpeg_create_decompress(&session.info);
    jpeg_mem_src(&session.info, bytes, static_cast<unsigned long>(length));
    if (jpeg_read_header(&session.info, TRUE) != JPEG_HEADER_OK)
        return false;

    jpeg_decompress_struct& info = session.info;
    // The baseline process: SOF0 (Huffman, 8-bit samples); only colour.
    constexpr int baseline_frame = 0xC0;
    if (session.frame_marker != baseline_frame || info.progressive_mode || info.arith_code || info.data_precision != 8 ||
        info.num_components != 3)
        return false;
    if (!picture_size_allowed(info.image_width, info.image_height, length, jpeg_pixels_per_byte))
        return false;

    info.out_color_space = JCS_EXT_BGRA;  // alpha comes out as 255
    jpeg_start_decompress(&info);
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != 4)
        return false;

    const size_t row_bytes = static_cast<size_t>(info.output_width) * 4;
    session.block = static_cast<unsigned char*>(std::malloc(row_bytes * info.output_height));
    if (session.block == nullptr)
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = session.block + row_bytes * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;  // a memory source never suspends; stop rather than spin
    }
    *width = static_cast<int32_t>(info.output_width);
    *height = static_cast<int32_t>(info.output_height);
    return true;
}

}  // namespace

void decode_jpeg_picture(const uint8_t* bytes, int32_t length, DecodedPicture* out)
{
    *out = DecodedPicture{};
    if (length <= 0)
        return;
    JpegSession session;
    int32_t width = 0, height = 0;
    const bool decoded = run_jpeg_decoder(session, bytes, length, &width, &height);
    // Every row is in the block: the rest of the stream is not needed, and
    // destroying discards it without reading on.
    if (session.created)
        jpeg_destroy_decompress(&session.info);
    PixelBlock block(reinterpret_cast<uint32_t*>(session.block), &std::free);
    if (!decoded)
        return;
    out->width = width;
    out->height = height;
    out->pixels = std::move(block);
    out->success = 1;
}
