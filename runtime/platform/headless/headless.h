// Controls of the headless backend: a test clock that only moves when the
// runtime sleeps or a test advances it, message boxes answered from a script
// and recorded, and no window. Tests reset it between cases.
#pragma once

#include "runtime/platform/platform.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct RecordedMessageBox {
    std::string title;
    std::string text;
    MessageBoxButtons buttons;
    MessageBoxOwner owner;
};

struct HeadlessPlatform {
    // Test clock in milliseconds; sleeps add to it.
    std::atomic<int32_t> now_ms{0};
    // Also sleep for real (for tests that run the runtime's threads, which
    // would otherwise spin).
    std::atomic<bool> real_sleep{false};
    // Called after every sleep with the clock already advanced, so a test can
    // press keys or raise flags at a chosen time. Runs on the sleeping thread.
    std::function<void(int32_t now)> on_sleep;
    // Answers handed out in order; once empty every box answers `failed`.
    // Every box is also written to standard error, so a test of a child
    // process can see it.
    std::deque<MessageBoxAnswer> answers;
    std::vector<RecordedMessageBox> shown;
    // Set by dismiss_message_boxes: every box from then on answers
    // `dismissed` and is not recorded.
    bool boxes_dismissed = false;
    std::string program_path = "/headless/program";
    std::string current_directory;
    int32_t time_of_day_ms = 0;
    // What read_keyboard_state reports.
    KeyboardSnapshot keyboard_snapshot;
    // What window_stretch_keeps_square_pixels answers: true plays a screen
    // that is a page of any shape.
    bool stretch_keeps_square_pixels = false;
    // A request to end from outside, as a signal number, for wait_end_signal
    // to hand out once; 0 for none. Tests write it.
    std::atomic<int> end_signal{0};
    std::mutex lock;  // guards answers, shown and keyboard_snapshot

    void reset();
};

extern HeadlessPlatform headless;
