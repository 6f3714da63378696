// The program's window and its event loop on the main thread.
#pragma once

// Creates the window and runs the window library's event loop on the main
// thread. Never returns.
[[noreturn]] void create_window();

// Alt+Enter: steps to the next full-screen mode. Main thread.
void cycle_fullscreen();
