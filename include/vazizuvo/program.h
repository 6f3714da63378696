// A program's life: main hands its script to run_program, which opens the
// sound device, starts the runtime's threads, runs the script on the program
// thread and gives the main thread to the window. The script ends with
// end_program; closing the window, Alt+F4 and Break end it at any moment.
//
// Threads: run_program from main, once; end_program and stop_program on the
// program thread.
#pragma once

#include <vazizuvo/statements.h>

// Process entry. Returns only where a host owns the main thread (the
// browser): main then returns to the host, and the process lives on in its
// callbacks. Elsewhere never returns.
void run_program(int argc, char** argv, ScriptFunction script);

// The end statement: "Press any key to continue" on the bottom text row, then
// the end of the program once a key comes. Never returns.
[[noreturn]] void end_program();

// The end at once, without the prompt, as closing the window ends it: for a
// program with a key of its own to quit (Escape). Exit code 0. Never returns.
[[noreturn]] void stop_program();
