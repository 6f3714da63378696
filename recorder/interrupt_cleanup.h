// What an interrupted recording leaves behind: on SIGINT, SIGTERM or SIGHUP
// the ffmpeg process at work is killed and waited for (so that it cannot
// write on), the hidden scratch files are removed, and the recorder then
// ends by the signal as it would have without this. The finished files stay.
//
// Threads: set up and changed on the recorder's thread; the handler may run
// on any thread and touches only what it is given here.
#pragma once

#include <sys/types.h>

#include <string>

// Removes path when a signal ends the recorder; at most two at a time.
void remove_on_interrupt(const std::string& path);
// path is renamed into place or removed: no longer the handler's.
void forget_on_interrupt(const std::string& path);

// The helper process to stop first; -1 for none.
void stop_on_interrupt(pid_t helper);
