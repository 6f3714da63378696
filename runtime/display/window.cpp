#include "runtime/display/window.h"

#include "runtime/platform/platform.h"

// FIXME: the freeglut window arrives with the presenter; until then the main
// thread waits for the exit sequence to end the process.
void create_window()
{
    for (;;)
        sleep_ms(100);
}

void cycle_fullscreen() {}
