// How the program thread leaves the stage when the process is to end: it
// reports itself stopped and sleeps until the exit sequence ends the process.
// Here rather than beside the exit sequence because the statement checks call
// it, and they sit below the program's start-up and threads.
#pragma once

// Program thread: reports the thread stopped and waits for the end. Never
// returns.
[[noreturn]] void stop_program_thread();
