// The mp4 output through the ffmpeg program: while the recording runs, the
// video frames stream into an ffmpeg process that encodes them (on another
// processor); at the end a second, short ffmpeg run puts that video and the
// finished WAV file together into one mp4. Both write hidden scratch files in
// the output folder, and the finished mp4 is renamed into place. Each ffmpeg
// runs in a process group of its own, so that a terminal's Ctrl+C reaches
// only the recorder, which finishes the video before it ends, and is killed
// when the recorder ends, however that ends.
// Single-threaded.
#pragma once

#include "recorder/picture.h"

#include <sys/types.h>

#include <string>

struct FfmpegVideo {
    std::string program;     // the ffmpeg found on PATH
    std::string video_path;  // the video-only scratch file being encoded
    pid_t pid = -1;
    int pipe_fd = -1;  // the encoder's standard input
    int32_t width = 0;
    int32_t height = 0;
};

// The full path of ffmpeg on PATH, or empty when it is not installed.
std::string find_ffmpeg();

// The scratch file's name pattern in dir (XXXXXX made unique).
inline constexpr const char* ffmpeg_scratch_name = ".video-XXXXXX.mp4";

// Makes the scratch file in dir to encode to; the encoder starts with the
// first frame, whose size the video keeps. False with errno set when the
// file cannot be made.
bool ffmpeg_prepare(FfmpegVideo& video, const std::string& program, const std::string& dir);

// Hands one video frame to the encoder; false when it is gone.
bool ffmpeg_write(FfmpegVideo& video, const Picture& frame);

// Ends the stream and waits for the encoder; true when it encoded the whole
// video.
bool ffmpeg_finish(FfmpegVideo& video);

// Puts the encoded video and wav_path together into out_path, the sound
// encoded as AAC; true on success. Nothing is left at out_path otherwise.
bool ffmpeg_mux(const FfmpegVideo& video, const std::string& wav_path, const std::string& out_path);

// Stops the encoder, if it runs, and removes the scratch file.
void ffmpeg_discard(FfmpegVideo& video);
