// An MPEG audio Layer III decoder used one frame per call, over libmpg123.
// Each call skips bytes up to the next valid Layer III frame header, decodes
// that frame and says how many bytes it consumed and what it wrote.
//
// Threads: one decoder belongs to one thread.
#pragma once

#include <cstdint>

struct Mp3FrameReport {
    int32_t consumed = 0;       // bytes, skipped ones included; 0 at the end
    int32_t sample_rate = 0;    // of the decoded frame
    int32_t channels = 0;       // 1 for single-channel mode, else 2
    int32_t bytes_written = 0;  // sample bytes; negative: frame undecodable
};

// The fields of a frame header that decoding needs.
struct Mp3FrameHeader {
    int32_t sample_rate = 0;
    int32_t frame_bytes = 0;  // 0 for a free-format frame
};

// A valid Layer III header at p (four bytes): the 11 sync bits set, layer
// bits 01, bit-rate index not 15, sample-rate index not 3, and not the
// reserved MPEG version, which no decoder can read.
bool read_mp3_frame_header(const uint8_t* p, Mp3FrameHeader* out);

class Mp3FrameDecoder {
public:
    Mp3FrameDecoder();
    ~Mp3FrameDecoder();
    Mp3FrameDecoder(const Mp3FrameDecoder&) = delete;
    Mp3FrameDecoder& operator=(const Mp3FrameDecoder&) = delete;

    // False when libmpg123 could not make a decoder.
    bool ready() const { return handle_ != nullptr; }

    // Decodes the next frame of input[0, available) into out, which has room
    // for out_capacity bytes of interleaved signed 16-bit samples. Consumes
    // nothing when no complete frame remains or at a free-format frame.
    Mp3FrameReport decode_frame(const uint8_t* input, int32_t available, int16_t* out,
                                int32_t out_capacity);

private:
    void restart_feed();

    struct mpg123_handle_struct* handle_ = nullptr;
};
