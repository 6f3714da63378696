// Message boxes through SDL2's message box, which needs no SDL video set-up and
// may be called from any thread.
#include "runtime/platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Set while the main thread sets up the window; the id is that thread's, so
// a box it shows itself (a failed driver start) never waits on itself.
std::atomic<bool> setup_in_progress{false};
std::atomic<std::thread::id> setup_thread{};

// How long another thread's box waits for the window set-up at most.
constexpr auto setup_wait_limit = std::chrono::seconds(10);

void wait_for_window_setup()
{
    if (std::this_thread::get_id() == setup_thread.load())
        return;
    auto deadline = std::chrono::steady_clock::now() + setup_wait_limit;
    while (setup_in_progress.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

void window_setup_began()
{
    setup_thread = std::this_thread::get_id();
    setup_in_progress = true;
}

void window_setup_finished()
{
    setup_in_progress = false;
}

// An SDL box can be owned only by a window SDL made, and none holds other
// programs' windows, so the owner is not used.
MessageBoxAnswer show_message_box(const std::string& title, const std::string& text,
                                  MessageBoxButtons buttons, MessageBoxOwner)
{
    enum { answer_yes = 1, answer_no = 2, answer_ok = 3 };
    SDL_MessageBoxButtonData yes_no[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, answer_yes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answer_no, "No"},
    };
    SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
         answer_ok, "OK"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = text.c_str();
    if (buttons == MessageBoxButtons::yes_no) {
        box.numbuttons = 2;
        box.buttons = yes_no;
    } else {
        box.numbuttons = 1;
        box.buttons = ok;
    }
    wait_for_window_setup();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
        return MessageBoxAnswer::failed;
    }
    switch (pressed) {
    case answer_yes: return MessageBoxAnswer::yes;
    case answer_no: return MessageBoxAnswer::no;
    case answer_ok: return MessageBoxAnswer::ok;
    default: return MessageBoxAnswer::failed;
    }
}
