// Where the recorded frames go, by format: one PNG file per frame, or a
// 60-per-second video as a YUV4MPEG2 file or (through ffmpeg) an mp4 with the
// sound. Single-threaded.
#pragma once

#include "recorder/ffmpeg_video.h"
#include "recorder/options.h"
#include "recorder/picture.h"
#include "recorder/png_pool.h"
#include "recorder/video_timeline.h"
#include "recorder/y4m_writer.h"

#include <string>

struct FrameOutput {
    // What is written: png also when mp4 was asked for without ffmpeg.
    OutputFormat format = OutputFormat::png;
    std::string dir;
    // png: the workers writing the frames. Never freed: its detached workers
    // wait on it until the process ends.
    PngPool* png_pool = nullptr;
    VideoTimeline timeline;  // y4m and mp4
    Y4mWriter y4m;
    FfmpegVideo ffmpeg;
    std::string video_path;  // DIR/PROGRAM.y4m or DIR/PROGRAM.mp4
    Picture picture;         // the frame going into the video
};

// Opens the output for the requested format in dir, the video named after
// program. A note for the user
// (such as ffmpeg missing) goes to note; false with the reason in error when
// nothing can be written.
bool output_open(FrameOutput& output, OutputFormat requested, const std::string& dir,
                 const std::string& program, std::string* note, std::string* error);

// Frame number (from 1), what screen shows from recording time ms on. PNG
// frames are written meanwhile by other threads: output_failure tells when
// one could not be.
void output_frame(FrameOutput& output, int32_t number, const CapturedFrame& screen, int64_t ms);

// The first write that failed, naming the file and the reason; empty while
// all is well.
std::string output_failure(FrameOutput& output);

// The recording ended at ms; the video is completed (and the mp4 muxed with
// wav_path) when complete, otherwise the frames under way are finished and
// the mp4 dropped. False with the reason in error when that failed.
bool output_finish(FrameOutput& output, int64_t end_ms, const std::string& wav_path,
                   bool complete, std::string* error);

// DIR/frame-000001.png for frame 1.
std::string png_frame_path(const std::string& dir, int32_t number);
