/*
 * Marks the program thread stopped, then sleeps until the exit sequence ends the process.
 */
#include "runtime/core/thread_stop.h"

#include "runtime/core/core_state.h"
#include "runtime/platform/platform.h"

void stop_program_thread()
{
    core.threads_finished.fetch_or(1);
    while (core.shutting_down.load() == 0)
        sleep_ms(16);
    for (;;)
        sleep_ms(16);
}
