// The main thread's part after start-up: the window, the callbacks that join
// it to the presenter and the key handlers, and the event loop.
#pragma once

// Creates the window and runs the window library's event loop on the main
// thread. Never returns.
[[noreturn]] void create_window();
