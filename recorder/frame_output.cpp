// Dispatching frames to the chosen format.
#include "recorder/frame_output.h"

#include <cstdio>
#include <filesystem>

std::string png_frame_path(const std::string& dir, int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", static_cast<int>(number));
    return dir + "/" + name;
}

bool output_open(FrameOutput& output, OutputFormat requested, const std::string& dir,
                 std::string* note)
{
    output = FrameOutput{};
    output.dir = dir;
    output.format = requested;
    std::string ffmpeg;
    if (requested == OutputFormat::mp4) {
        ffmpeg = find_ffmpeg();
        if (ffmpeg.empty()) {
            *note = "ffmpeg is not installed (Debian package ffmpeg): writing PNG frames and "
                    "audio.wav instead of demo.mp4";
            output.format = OutputFormat::png;
        }
    }
    switch (output.format) {
    case OutputFormat::png:
        output.png_pool = new PngPool;
        png_pool_start(*output.png_pool);
        return true;
    case OutputFormat::mp4:
        output.video_path = dir + "/demo.mp4";
        ffmpeg_prepare(output.ffmpeg, ffmpeg, dir + "/.demo-video.mp4");
        output.timeline.write = [&output](const Picture& frame) {
            return ffmpeg_write(output.ffmpeg, frame);
        };
        return true;
    case OutputFormat::y4m:
        output.video_path = dir + "/demo.y4m";
        output.timeline.write = [&output](const Picture& frame) {
            return y4m_write(output.y4m, frame);
        };
        return y4m_open(output.y4m, output.video_path);
    }
    return false;
}

bool output_frame(FrameOutput& output, int32_t number, const ImageRecord& screen, int64_t ms)
{
    if (output.format == OutputFormat::png) {
        png_pool_submit(*output.png_pool, png_frame_path(output.dir, number), screen);
        return true;
    }
    picture_from_screen(screen, &output.picture);
    timeline_add(output.timeline, output.picture, ms);
    return !output.timeline.failed;
}

bool output_finish(FrameOutput& output, int64_t end_ms, const std::string& wav_path)
{
    switch (output.format) {
    case OutputFormat::png: return png_pool_finish(*output.png_pool);
    case OutputFormat::y4m:
        timeline_finish(output.timeline, end_ms);
        return y4m_finish(output.y4m) && !output.timeline.failed;
    case OutputFormat::mp4: {
        timeline_finish(output.timeline, end_ms);
        bool encoded = ffmpeg_finish(output.ffmpeg) && !output.timeline.failed;
        bool muxed = encoded && ffmpeg_mux(output.ffmpeg, wav_path, output.video_path);
        std::error_code ignored;
        std::filesystem::remove(output.ffmpeg.video_path, ignored);
        return muxed;
    }
    }
    return false;
}
