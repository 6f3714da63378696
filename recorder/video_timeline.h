// Turning frames that arrive at uneven recording times into a steady 60
// frames per second: each frame is held from the video frame nearest its
// time until the next one takes over, so the caption shown during the
// two-second pause fills two seconds of video. Single-threaded.
#pragma once

#include "recorder/picture.h"

#include <cstdint>
#include <functional>

constexpr int32_t video_rate = 60;

struct VideoTimeline {
    // Writes one video frame; false stops the video (a failed write).
    std::function<bool(const Picture&)> write;
    Picture held;          // the frame on screen now
    bool holding = false;  // a frame has arrived
    int64_t written = 0;   // video frames written
    bool failed = false;
};

// The video frame at which recording time ms begins.
int64_t video_frame_at(int64_t ms);

// A frame arrived at recording time ms: the frame held so far fills the video
// up to that time, then this one is held.
void timeline_add(VideoTimeline& timeline, const Picture& frame, int64_t ms);

// The recording ends at ms: the held frame fills the video up to then (at
// least one video frame, so that the last frame is seen).
void timeline_finish(VideoTimeline& timeline, int64_t ms);
