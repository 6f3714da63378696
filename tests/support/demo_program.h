// The demo program as end-to-end tests run it: a copy of the built program
// (or of the Windows build's demo.exe, run under Wine) with the media chosen,
// in a fresh folder, on the private X server, with its sound silenced or
// written to a WAV file; and its frame read back from the screen, where full
// screen shows it at exactly twice its size. Single-threaded.
#pragma once

#include "tests/support/process.h"
#include "tests/support/wave_file.h"
#include "tests/support/x_client.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A rectangle of the demo's 640x480 frame as the screen shows it.
struct FrameArea {
    int left = 0, top = 0, width = 0, height = 0;  // in frame pixels
    std::vector<uint32_t> pixels;                  // 0xRRGGBB, rows from the top
    long uneven_blocks = 0;  // 2x2 screen blocks not of one colour

    bool empty() const { return pixels.empty(); }
    // Pixel (x, y) in frame coordinates, inside the area.
    uint32_t at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y - top) * width + (x - left)];
    }
};

constexpr int frame_width = 640;
constexpr int frame_height = 480;

// Reads the frame rectangle from the top-left 2x-scaled frame on screen.
FrameArea read_frame_area(XClient& x, int left, int top, int width, int height);
inline FrameArea read_frame(XClient& x)
{
    return read_frame_area(x, 0, 0, frame_width, frame_height);
}

struct DemoMedia {
    bool main_picture = true;   // zqhoh.png
    bool trail_picture = true;  // zqvari.png
    bool music = true;          // vornak2.mp3
};

enum class DemoAudio {
    silent,      // OpenAL Soft's null output
    wave_file,   // OpenAL Soft's wave writer, into wave_path
};

// Which demo a run starts: this build's own, or the Windows build's demo.exe
// with its DLLs, under Wine.
enum class DemoBuild { native, windows };

struct DemoRun {
    DemoBuild build = DemoBuild::native;
    std::string folder;     // the copy's folder, removed at the end
    std::string wave_path;  // the wave writer's file, for DemoAudio::wave_file
    std::unique_ptr<XClient> x;
    ChildProcess child;
    long long started_ms = 0;  // monotonic time just before the program started
    // Monotonic time at which the wave writer's file appeared: the device
    // opened then, and the file's first sample stands for that moment.
    long long wave_opened_ms = -1;
    XWindowId window = 0;

    // Copies the demo and the media chosen into a fresh folder, starts the
    // copy on the private 1280x960 display and waits for its window.
    void start(const DemoMedia& media, DemoAudio audio);
    // Only the copy: the demo and the media chosen in a fresh folder.
    void copy_program(const DemoMedia& media);
    // The copy's program file.
    std::string program() const;
    // Seconds from the start of the program to the monotonic time ms.
    double seconds_since_start(long long ms) const { return (ms - started_ms) / 1000.0; }
    bool ended_within(int timeout_ms, int* exit_code) { return child.wait_for_exit(timeout_ms, exit_code); }
    // The wave writer's file; complete only after the program has ended.
    WaveSound sound() const { return read_wave_file(wave_path); }
    // The monotonic time of a moment in the wave writer's file.
    long long wave_time_ms(double seconds_in_file) const
    {
        return wave_opened_ms + static_cast<long long>(seconds_in_file * 1000);
    }

    explicit DemoRun(DemoBuild build = DemoBuild::native) : build(build) {}
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;
    ~DemoRun();
};

// Answers a dialog of the program's by typing key into it, focused first:
// without a window manager keys reach only the focused window.
void answer_dialog(XClient& x, XWindowId dialog, const std::string& key);

// Calls condition every poll_ms until it holds or timeout_ms pass; the
// monotonic time at which it held, or -1.
long long poll_until(const std::function<bool()>& condition, int timeout_ms, int poll_ms = 5);
