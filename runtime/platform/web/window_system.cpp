// The keys the desktop's window library does not report (Pause, Break and
// Shift+Tab), queued by the page's key handlers and handed over at the next
// poll. There is no connection to lose and no close request the window's
// close callback does not already carry.
#include "runtime/platform/window_system.h"

#include "runtime/platform/web/web_backend.h"

#include <utility>
#include <vector>

namespace {

struct SystemKeys {
    bool attached = false;
    std::vector<std::pair<WindowSystemKey, bool>> queued;
};

SystemKeys system_keys;

}  // namespace

void web_queue_system_key(WindowSystemKey key, bool down)
{
    if (system_keys.attached)
        system_keys.queued.emplace_back(key, down);
}

void window_system_prepare(void (*)(int)) {}

bool window_system_attach()
{
    system_keys.attached = true;
    return true;
}

void window_system_poll(void (*handler)(WindowSystemKey key, bool down))
{
    std::vector<std::pair<WindowSystemKey, bool>> taken;
    taken.swap(system_keys.queued);
    for (const auto& [key, down] : taken)
        handler(key, down);
}

// The page's leaving reaches the window's close callback.
bool window_system_take_close_request()
{
    return false;
}

void window_system_detach()
{
    system_keys = SystemKeys{};
}

// The browser names its renderer only to a drawing context, and the canvas
// is never multisampled anyway.
bool window_system_software_renderer()
{
    return false;
}
