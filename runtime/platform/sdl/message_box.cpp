// Message boxes through SDL2's message box, which needs no SDL video set-up and
// may be called from any thread. Linux only (the helpers die with their
// parent through prctl); no X11 call is made here, SDL finds the display.
//
// SDL shows the box from a process it forks off the calling thread (and may
// fork one to run a desktop dialog program first). Those helpers must not
// outlive the program: every process forked while a box is being shown is
// made to die with the thread that forked it, even when the program is
// killed, and its id is kept so that dismiss_message_boxes can end it.
//
// Threads: any; the fork handlers run on the thread showing the box and in
// its helper.
#include "runtime/platform/platform.h"
#include "runtime/platform/window_setup_wait.h"

#include <SDL.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct X11MessageBoxes {
    std::mutex lock;  // guards everything below but the atomics and `setup`
    // A helper forked while the main thread loads the graphics driver could
    // inherit the driver's locks and hang.
    WindowSetupWait setup;
    // Set once by dismiss_message_boxes; never cleared.
    std::atomic<bool> dismissed{false};
    std::once_flag fork_handlers_installed;
    std::vector<pid_t> helpers;  // helper processes of the boxes now showing
};

X11MessageBoxes boxes;

// The forking thread's view of one fork: whether it shows a box, the pipe
// through which the helper tells its id, and the forking process's id.
thread_local bool showing_box = false;
thread_local int helper_pipe[2] = {-1, -1};
thread_local pid_t forking_process = 0;
// The helpers this thread started for the box it shows.
thread_local std::vector<pid_t> own_helpers;

void before_fork()
{
    if (!showing_box)
        return;
    forking_process = getpid();
    if (pipe2(helper_pipe, O_CLOEXEC) != 0)
        helper_pipe[0] = helper_pipe[1] = -1;
}

void close_helper_pipe()
{
    for (int& end : helper_pipe) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

// In the helper: only calls that are safe after a fork in a threaded process.
void in_helper()
{
    if (!showing_box)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended between the fork and the line above.
    if (getppid() != forking_process)
        _exit(1);
    if (helper_pipe[1] >= 0) {
        pid_t self = getpid();
        ssize_t written = write(helper_pipe[1], &self, sizeof self);
        static_cast<void>(written);
    }
    close_helper_pipe();
}

void after_fork_in_program()
{
    if (!showing_box || helper_pipe[0] < 0)
        return;
    close(helper_pipe[1]);
    helper_pipe[1] = -1;
    // The helper writes its id first thing; end of file means it is gone.
    pid_t helper = 0;
    ssize_t got = read(helper_pipe[0], &helper, sizeof helper);
    close_helper_pipe();
    if (got != static_cast<ssize_t>(sizeof helper) || helper <= 0)
        return;
    own_helpers.push_back(helper);
    std::lock_guard<std::mutex> guard(boxes.lock);
    boxes.helpers.push_back(helper);
    if (boxes.dismissed.load())
        kill(helper, SIGKILL);
}

// Forgets the helpers of this thread's box, which SDL has waited for.
void forget_own_helpers()
{
    std::lock_guard<std::mutex> guard(boxes.lock);
    for (pid_t helper : own_helpers)
        boxes.helpers.erase(std::remove(boxes.helpers.begin(), boxes.helpers.end(), helper),
                            boxes.helpers.end());
    own_helpers.clear();
}

}  // namespace

void window_setup_began()
{
    boxes.setup.began();
}

void window_setup_finished()
{
    boxes.setup.finished();
}

void dismiss_message_boxes()
{
    std::lock_guard<std::mutex> guard(boxes.lock);
    boxes.dismissed = true;
    boxes.setup.release_for_good();
    for (pid_t helper : boxes.helpers)
        kill(helper, SIGKILL);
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
    std::call_once(boxes.fork_handlers_installed,
                   [] { pthread_atfork(before_fork, after_fork_in_program, in_helper); });
    boxes.setup.wait();
    if (boxes.dismissed.load())
        return MessageBoxAnswer::dismissed;

    showing_box = true;
    int pressed = -1;
    int shown = SDL_ShowMessageBox(&box, &pressed);
    showing_box = false;
    forget_own_helpers();
    if (boxes.dismissed.load())
        return MessageBoxAnswer::dismissed;
    if (shown != 0) {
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
