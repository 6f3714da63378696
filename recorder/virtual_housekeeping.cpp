// What happens while the script sleeps on the virtual clock: housekeeping
// passes every 16 ms, exactly as the housekeeping thread makes them, keys
// pressed and released at their times, the end of a --seconds recording, and the sound
// mixed up to the new time. A sleep moves the clock in one step; the events
// that fall inside it run in time order, each with the clock set back to its
// own time (the sleeping script cannot see it), so that a frame built by a
// pass carries the pass's time.
#include "recorder/recording.h"

#include "recorder/stop_signals.h"

#include <vazizuvo/capture.h>

#include <algorithm>

namespace {

// The clock time of the next key action, or no_end.
int64_t next_key_ms()
{
    const RecordingState& r = recording;
    if (r.origin_ms < 0 || r.next_key >= r.options.key_actions.size())
        return no_end;
    return r.origin_ms + r.options.key_actions[r.next_key].at_ms;
}

// The end of a recording at a pass, at the pass's time.
void end_at_pass()
{
    end_recording(capture_clock_ms());
}

void next_key_action()
{
    const KeyAction& action = recording.options.key_actions[recording.next_key++];
    if (action.down)
        capture_key_down(action.key);
    else
        capture_key_up(action.key);
}

double fraction_done()
{
    const RecordingState& r = recording;
    if (r.options.frames > 0)
        return static_cast<double>(r.frames) / r.options.frames;
    if (r.origin_ms < 0)
        return 0;
    return static_cast<double>(r.last_frame_ms) / (r.options.seconds * 1000);
}

}  // namespace

void on_virtual_sleep(int32_t now_ms)
{
    RecordingState& r = recording;
    // The duties themselves sleep now and then (a yield in the frame builder);
    // those sleeps belong to the pass running them.
    if (r.in_pass)
        return;
    // A signal to stop before the first frame leaves nothing to finish: the
    // recording ends now. Once frames are recorded, the next frame's time
    // ends it (frame_capture.cpp).
    if (r.frames == 0 && stop_signal() != 0)
        end_recording(now_ms);
    r.in_pass = true;
    for (;;) {
        int64_t key_ms = next_key_ms();
        int64_t event_ms = std::min(key_ms, r.next_pass_ms);
        if (event_ms > now_ms)
            break;
        if (event_ms >= r.end_clock_ms)
            end_recording(r.end_clock_ms);
        capture_set_clock_ms(static_cast<int32_t>(event_ms));
        mix_audio_until(event_ms);
        stop_on_failed_write(event_ms);
        if (key_ms == event_ms) {
            next_key_action();
        } else {
            r.next_pass_ms += capture_pass_period_ms;
            capture_housekeeping_pass(&r.build_pass, end_at_pass);
        }
    }
    capture_set_clock_ms(now_ms);
    if (now_ms >= r.end_clock_ms)
        end_recording(r.end_clock_ms);
    mix_audio_until(now_ms);
    stop_on_failed_write(now_ms);
    progress_update(r.progress, fraction_done());
    r.in_pass = false;
}
