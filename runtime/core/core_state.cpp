#include "runtime/core/core_state.h"

CoreState core;

void CoreState::reset()
{
    pending_error = 0;
    event_pending = 0;
    suspend_flags = 0;
    shutting_down = 0;
    stop_requested = 0;
    exit_request = 0;
    threads_finished = 0;
    exit_code = 0;
    key_wake = 0;
    exit_trapping = 0;
    presentation_running = false;
    clock_base_ms = 0;
    day_base_ms = 0;
    last_reported_error = 0;
    last_reported_line = 0;
    limit_last_ms = 0;
    command_line.clear();
    script = nullptr;
}
