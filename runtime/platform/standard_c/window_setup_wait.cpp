// The wait for the window's set-up, with the standard library alone.
#include "runtime/platform/window_setup_wait.h"

void WindowSetupWait::began()
{
    setup_thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> guard(lock);
    in_progress = true;
}

void WindowSetupWait::finished()
{
    // A finish with no set-up in progress, such as a second one, wakes nobody.
    if (!in_progress.load())
        return;
    std::lock_guard<std::mutex> guard(lock);
    in_progress = false;
    over.notify_all();
}

void WindowSetupWait::release_for_good()
{
    std::lock_guard<std::mutex> guard(lock);
    released = true;
    over.notify_all();
}

void WindowSetupWait::wait()
{
    // The set-up thread itself returns at once, since waiting there would block on its own
    // unfinished set-up.
    if (std::this_thread::get_id() == setup_thread.load())
        return;
    std::unique_lock<std::mutex> guard(lock);
    // Returns at once when set-up never began; once release_for_good has run, no wait blocks
    // again.
    over.wait(guard, [this] { return !in_progress.load() || released; });
}
