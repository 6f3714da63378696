// Dispatching frames to the chosen format.
#include "recorder/frame_output.h"

#include "recorder/output_file.h"

#include <cerrno>
#include <cstdio>

namespace {

// The message for a failed video format: y4m gives its writer's error code for the file, while mp4
// can only refer to the message ffmpeg printed itself.
std::string video_failure(const FrameOutput& output)
{
    if (output.format == OutputFormat::y4m)
        return write_failure(output.video_path, output.y4m.error);
    return "cannot write " + output.video_path + ": ffmpeg stopped (see its message above)";
}

}  // namespace

// Six zero-padded digits, so frame 42 in dir "out" becomes "out/frame-000042.png" and the names
// sort in frame order.
std::string png_frame_path(const std::string& dir, int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", static_cast<int>(number));
    return dir + "/" + name;
}

// Resets output, then settles the format: mp4 with no ffmpeg on PATH falls back to PNG with a note
// instead of failing. False, with error set, only when the mp4 scratch file or the y4m file cannot
// be made.
bool output_open(FrameOutput& output, OutputFormat requested, const std::string& dir,
                 const std::string& program, std::string* note, std::string* error)
{
    output = FrameOutput{};
    output.dir = dir;
    output.format = requested;
    std::string ffmpeg;
    if (requested == OutputFormat::mp4) {
        ffmpeg = find_ffmpeg();
        if (ffmpeg.empty()) {
            *note = "ffmpeg is not installed (Debian package ffmpeg): writing PNG frames and "
                    "audio.wav instead of " + program + ".mp4";
            output.format = OutputFormat::png;
        }
    }
    switch (output.format) {
    case OutputFormat::png:
        output.png_pool = new PngPool;
        png_pool_start(*output.png_pool);
        return true;
    case OutputFormat::mp4:
        output.video_path = dir + "/" + program + ".mp4";
        if (!ffmpeg_prepare(output.ffmpeg, ffmpeg, dir)) {
            *error = write_failure(dir + "/" + ffmpeg_scratch_name, errno);
            return false;
        }
        // Both writer lambdas capture output by reference, so the FrameOutput must stay at this
        // address while the timeline writes frames.
        output.timeline.write = [&output](const Picture& frame) {
            return ffmpeg_write(output.ffmpeg, frame);
        };
        return true;
    case OutputFormat::y4m:
        output.video_path = dir + "/" + program + ".y4m";
        output.timeline.write = [&output](const Picture& frame) {
            return y4m_write(output.y4m, frame);
        };
        if (!y4m_open(output.y4m, output.video_path)) {
            *error = video_failure(output);
            return false;
        }
        return true;
    }
    return false;
}

// PNG frames go to the pool by number, untimed. Video formats convert the screen into the one
// reused picture and give it, with its time ms, to the timeline, whose writer was set in
// output_open.
void output_frame(FrameOutput& output, int32_t number, const CapturedFrame& screen, int64_t ms)
{
    if (output.format == OutputFormat::png) {
        png_pool_submit(*output.png_pool, png_frame_path(output.dir, number), screen);
        return;
    }
    picture_from_screen(screen, &output.picture);
    timeline_add(output.timeline, output.picture, ms);
}

std::string output_failure(FrameOutput& output)
{
    if (output.format == OutputFormat::png)
        return png_pool_failure(*output.png_pool);
    // Video reports a failure only once the timeline has marked a write as failed; empty
    // otherwise.
    return output.timeline.failed ? video_failure(output) : "";
}

// complete says whether the recording ran to its end; only then is the timeline closed at end_ms.
bool output_finish(FrameOutput& output, int64_t end_ms, const std::string& wav_path,
                   bool complete, std::string* error)
{
    switch (output.format) {
    case OutputFormat::png:
        if (png_pool_finish(*output.png_pool))
            return true;
        *error = png_pool_failure(*output.png_pool);
        return false;
    case OutputFormat::y4m:
        if (complete)
            timeline_finish(output.timeline, end_ms);
        if (y4m_finish(output.y4m) && !output.timeline.failed)
            return true;
        *error = video_failure(output);
        return false;
    case OutputFormat::mp4: {
        // An incomplete mp4 is dropped with its scratch file and still counts as success, leaving
        // nothing at the output path.
        if (!complete) {
            ffmpeg_discard(output.ffmpeg);
            return true;
        }
        timeline_finish(output.timeline, end_ms);
        // Muxing runs only after a whole encode, and the scratch video is removed afterwards
        // whether or not the mux succeeded.
        bool encoded = ffmpeg_finish(output.ffmpeg) && !output.timeline.failed;
        bool muxed = encoded && ffmpeg_mux(output.ffmpeg, wav_path, output.video_path);
        ffmpeg_discard(output.ffmpeg);
        if (!muxed)
            *error = video_failure(output);
        return muxed;
    }
    }
    return false;
}
