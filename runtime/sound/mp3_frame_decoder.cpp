// The frame-by-frame MP3 decoder over libmpg123. libmpg123 finds frames by
// itself and is not frame-by-frame: it reports a new format before the first
// samples, swallows the encoder's Info frame and trims the encoder delay.
// Here the frames are found by their headers, each one is fed whole (so
// libmpg123 needs no read-ahead), and whatever libmpg123 holds back is hidden
// inside the call that fed it.
//
// Threads: one decoder belongs to one thread.
#include "runtime/sound/mp3_frame_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace {

// kbit/s by bit-rate index; index 0 is free format, 15 is invalid.
constexpr int32_t mpeg1_layer3_kbps[15] = {0,   32,  40,  48,  56,  64,  80, 96,
                                           112, 128, 160, 192, 224, 256, 320};
constexpr int32_t mpeg2_layer3_kbps[15] = {0,  8,  16, 24,  32,  40,  48, 56,
                                           64, 80, 96, 112, 128, 144, 160};
constexpr int32_t mpeg1_rates[3] = {44100, 48000, 32000};

// An ID3v2 tag at p: its whole length (header, body, footer), or 0. A tag
// that claims to run past the data is not skipped as a whole; the header
// search walks through it instead.
int32_t id3v2_tag_length(const uint8_t* p, int32_t available)
{
    if (available < 10 || std::memcmp(p, "ID3", 3) != 0 || p[3] == 0xFF || p[4] == 0xFF)
        return 0;
    if ((p[6] | p[7] | p[8] | p[9]) & 0x80)
        return 0;
    int64_t body = (int64_t(p[6]) << 21) | (int64_t(p[7]) << 14) | (int64_t(p[8]) << 7) | p[9];
    int64_t length = 10 + body + ((p[5] & 0x10) ? 10 : 0);
    return length <= available ? static_cast<int32_t>(length) : 0;
}

}  // namespace

bool read_mp3_frame_header(const uint8_t* p, Mp3FrameHeader* out)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    int version = (p[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    int layer = (p[1] >> 1) & 3;    // 1 is Layer III
    int bitrate_index = p[2] >> 4;
    int rate_index = (p[2] >> 2) & 3;
    if (layer != 1 || bitrate_index == 15 || rate_index == 3 || version == 1)
        return false;
    int32_t rate = mpeg1_rates[rate_index];
    if (version == 2)
        rate /= 2;
    else if (version == 0)
        rate /= 4;
    int32_t padding = (p[2] >> 1) & 1;
    int32_t frame_bytes = 0;
    if (bitrate_index != 0) {
        if (version == 3)
            frame_bytes = 144000 * mpeg1_layer3_kbps[bitrate_index] / rate + padding;
        else
            frame_bytes = 72000 * mpeg2_layer3_kbps[bitrate_index] / rate + padding;
    }
    out->sample_rate = rate;
    out->frame_bytes = frame_bytes;
    return true;
}

Mp3FrameDecoder::Mp3FrameDecoder()
{
    mpg123_init();  // once-only work inside; a no-op on later calls
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        return;
    // Every frame is kept as it is decoded: no gapless trimming, and output
    // from the first fed frame on, since each frame arrives whole.
    bool configured = mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD, 0) == MPG123_OK &&
                      mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0) == MPG123_OK &&
                      mpg123_format_none(handle) == MPG123_OK &&
                      mpg123_format2(handle, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK &&
                      mpg123_open_feed(handle) == MPG123_OK;
    if (!configured) {
        mpg123_delete(handle);
        return;
    }
    handle_ = handle;
}

Mp3FrameDecoder::~Mp3FrameDecoder()
{
    if (handle_)
        mpg123_delete(handle_);
}

void Mp3FrameDecoder::restart_feed()
{
    // Drops whatever input libmpg123 still holds, so that the next frame fed
    // is the next frame it reads. The bit reservoir goes with it.
    if (mpg123_open_feed(handle_) != MPG123_OK) {
        mpg123_delete(handle_);
        handle_ = nullptr;
    }
}

Mp3FrameReport Mp3FrameDecoder::decode_frame(const uint8_t* input, int32_t available,
                                             int16_t* out, int32_t out_capacity)
{
    Mp3FrameReport report;
    if (!handle_ || available <= 0)
        return report;
    int32_t position = id3v2_tag_length(input, available);
    int32_t written = 0;
    // Frames that give no samples (the Info frame, or one waiting for its bit
    // reservoir) belong to the call that reaches the next samples.
    for (;;) {
        Mp3FrameHeader header;
        while (position <= available - 4 && !read_mp3_frame_header(input + position, &header))
            ++position;
        if (position > available - 4 || header.frame_bytes == 0 ||
            header.frame_bytes > available - position)
            return report;  // nothing decodable remains: consume nothing

        if (mpg123_feed(handle_, input + position, static_cast<size_t>(header.frame_bytes)) != MPG123_OK) {
            restart_feed();
            return report;
        }
        position += header.frame_bytes;
        report.consumed = position;

        // One fed frame gives at most one format change and one frame of
        // samples; the bound only guards against a decoder that never settles.
        int result = MPG123_ERR;
        for (int step = 0; step < 16; ++step) {
            off_t frame_number = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            result = mpg123_decode_frame(handle_, &frame_number, &audio, &bytes);
            if (result == MPG123_NEW_FORMAT)
                continue;
            if (result != MPG123_OK)
                break;
            int32_t room = out_capacity - written;
            int32_t take = static_cast<int32_t>(std::min<size_t>(bytes, static_cast<size_t>(room))) & ~1;
            std::memcpy(reinterpret_cast<uint8_t*>(out) + written, audio, static_cast<size_t>(take));
            written += take;
        }
        if (written > 0) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat2(handle_, &rate, &channels, &encoding, 0);
            report.sample_rate = static_cast<int32_t>(rate);
            report.channels = channels == 1 ? 1 : 2;
            report.bytes_written = written;
        }
        long held = 0;
        double held_double = 0;
        bool in_step = result == MPG123_NEED_MORE &&
                       mpg123_getstate(handle_, MPG123_BUFFERFILL, &held, &held_double) == MPG123_OK &&
                       held == 0;
        if (!in_step)
            restart_feed();
        if (written > 0)
            return report;
        if (result != MPG123_NEED_MORE) {
            report.bytes_written = -1;  // the frame was there but would not decode
            return report;
        }
        if (!handle_)
            return report;
    }
}
