/*
 * Implements the platform services against the shared headless object, so a test decides the time,
 * the answers to boxes and the end signal. sleep_ms is the only thing here that moves the test
 * clock: it advances the clock first and then calls on_sleep, which lets a test act at a chosen
 * time. wait_end_signal steps through time on that clock, and show_message_box takes
 * headless.lock, as reset does.
 */
#include "runtime/platform/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <thread>

HeadlessPlatform headless;

void HeadlessPlatform::reset()
{
    now_ms = 0;
    real_sleep = false;
    on_sleep = nullptr;
    // Only answers, shown, boxes_dismissed and keyboard_snapshot need the lock; the atomics and
    // test-only fields above are set without it.
    std::lock_guard<std::mutex> guard(lock);
    answers.clear();
    shown.clear();
    boxes_dismissed = false;
    program_path = "/headless/program";
    current_directory.clear();
    time_of_day_ms = 0;
    keyboard_snapshot = KeyboardSnapshot{};
    stretch_keeps_square_pixels = false;
    end_signal = 0;
}

int32_t clock_ms()
{
    return headless.now_ms.load();
}

// The clock moves by exactly ms: sleep_ms(5) at 100 makes clock_ms read 105 before on_sleep is
// called with 105. Zero or a negative value only yields.
void sleep_ms(int32_t ms)
{
    if (ms > 0)
        headless.now_ms += ms;
    if (headless.real_sleep && ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
    if (headless.on_sleep)
        headless.on_sleep(headless.now_ms.load());
}

void yield_thread()
{
    std::this_thread::yield();
}

void block_thread_forever()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void start_thread(void (*body)())
{
    std::thread(body).detach();
}

// Hands back whatever the test set, and never fails.
bool local_time_of_day_ms(int32_t* out_ms)
{
    *out_ms = headless.time_of_day_ms;
    return true;
}

std::string program_file_path()
{
    return headless.program_path;
}

bool change_directory(const std::string& folder)
{
    headless.current_directory = folder;
    return true;
}

MessageBoxAnswer show_message_box(const std::string& title, const std::string& text,
                                  MessageBoxButtons buttons, MessageBoxOwner owner)
{
    std::fprintf(stderr, "[%s] %s\n%s\n", buttons == MessageBoxButtons::ok ? "OK" : "Yes/No",
                 title.c_str(), text.c_str());
    std::lock_guard<std::mutex> guard(headless.lock);
    // A dismissed box neither takes an answer nor is recorded. Any other box is recorded before it
    // takes an answer, so a box answered failed because the queue is empty still shows up in
    // shown.
    if (headless.boxes_dismissed)
        return MessageBoxAnswer::dismissed;
    headless.shown.push_back({title, text, buttons, owner});
    if (headless.answers.empty())
        return MessageBoxAnswer::failed;
    MessageBoxAnswer answer = headless.answers.front();
    headless.answers.pop_front();
    return answer;
}

void dismiss_message_boxes()
{
    std::lock_guard<std::mutex> guard(headless.lock);
    headless.boxes_dismissed = true;
}

void set_extended_precision() {}


void watch_end_signals() {}

// With timeout 3 the flag is checked at clock offsets 0, 1 and 2, and once more after the last
// sleep, so a signal that on_sleep raises during the final sleep is still returned. A negative
// timeout loops until a signal comes.
int wait_end_signal(int32_t timeout_ms)
{
    // Waits on the test clock, one millisecond at a time.
    for (int32_t waited = 0; timeout_ms < 0 || waited < timeout_ms; ++waited) {
        if (int number = headless.end_signal.exchange(0))
            return number;
        sleep_ms(1);
    }
    return headless.end_signal.exchange(0);
}

void window_setup_began() {}
void window_setup_finished() {}
