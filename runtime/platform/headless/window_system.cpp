// No window system: nothing to watch.
#include "runtime/platform/window_system.h"

void window_system_prepare(void (*)(int)) {}

// False: there is no window system to attach to, so polling and close requests stay empty.
bool window_system_attach()
{
    return false;
}

void window_system_poll(void (*)(WindowSystemKey, bool)) {}

bool window_system_take_close_request()
{
    return false;
}

void window_system_detach() {}

bool window_system_software_renderer()
{
    return false;
}
