// The main thread's part after start-up: the window, the callbacks that join
// it to the presenter and the key handlers, and the event loop.
#pragma once

// Creates the window and gives the main thread to the window library's
// event loop. Returns only where a host owns the main thread
// (window_backend.h), which then calls in; elsewhere never.
void create_window();
