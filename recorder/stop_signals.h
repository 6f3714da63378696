// Stopping a recording from outside: SIGINT (Ctrl+C), SIGTERM and SIGHUP ask
// the recording to end as if the last frame it recorded had been the last one
// asked for, so that every file is finished as a shorter recording's would
// be (the sound up to that frame's end, the video muxed). A second signal
// ends the recorder at once: the helper at work is killed and the scratch
// files are removed (interrupt_cleanup.h), and the signal ends the process.
// A signal the recorder was started with ignored (nohup, a background job)
// stays ignored.
//
// Threads: watch_stop_signals on the recorder's thread; the handler runs on
// whichever thread the signal lands, two at once when two signals land on
// two threads; stop_signal on any thread.
#pragma once

// Installs the handler. Call before the output folder is made.
void watch_stop_signals();

// The number of the first signal, or 0 while none came.
int stop_signal();

// "SIGINT", "SIGTERM" or "SIGHUP"; "a signal" for any other.
const char* signal_name(int signal_number);
