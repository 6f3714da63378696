// The 60-per-second video timeline.
#include "recorder/video_timeline.h"

#include <algorithm>

namespace {

void fill_until(VideoTimeline& timeline, int64_t end)
{
    while (!timeline.failed && timeline.holding && timeline.written < end) {
        if (!timeline.write(timeline.held))
            timeline.failed = true;
        ++timeline.written;
    }
}

}  // namespace

int64_t video_frame_at(int64_t ms)
{
    // Rounded to the nearest: passes paced at 60 a second land within a
    // millisecond of a video frame, whichever side of it.
    return (ms * video_rate + 500) / 1000;
}

void timeline_add(VideoTimeline& timeline, const Picture& frame, int64_t ms)
{
    fill_until(timeline, video_frame_at(ms));
    // The first frame fixes the video's size.
    Picture& held = timeline.held;
    if (timeline.holding && (frame.width != held.width || frame.height != held.height))
        fit_picture(frame, held.width, held.height, &held);
    else
        timeline.held = frame;
    timeline.holding = true;
}

void timeline_finish(VideoTimeline& timeline, int64_t ms)
{
    fill_until(timeline, std::max(video_frame_at(ms), timeline.written + 1));
}
