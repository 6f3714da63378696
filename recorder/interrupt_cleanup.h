// What a recording ended at once leaves behind: the helper process at work
// (ffmpeg) is killed and waited for, so that it cannot write on, and the
// hidden scratch files are removed. The finished files stay.
//
// Threads: what to clean is set and changed on the recorder's thread;
// clean_up_interrupted runs in a signal handler on any thread and touches
// only what it is given here.
#pragma once

#include <sys/types.h>

#include <string>

// Removes path when the recorder is ended at once; at most two at a time.
void remove_on_interrupt(const std::string& path);
// path is renamed into place or removed: no longer the handler's.
void forget_on_interrupt(const std::string& path);

// The helper process to stop first; -1 for none.
void stop_on_interrupt(pid_t helper);

// Kills and waits for the helper, then removes the scratch files. Safe in a
// signal handler.
void clean_up_interrupted();
