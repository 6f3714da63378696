// Window-system services the window library does not give: keys it never
// reports (Pause, Break as Ctrl+Pause, and Tab with Shift, which X11 turns
// into a key of its own), key repeats that arrive as repeated presses
// without releases between them, a close request that keeps the window,
// whether the graphics driver draws on the processor, and the end of the
// process when the window system fails under it.
//
// Threads: main thread only; window_system_prepare and
// window_system_software_renderer before the window library starts, the
// others after it created the window (its drawing context must be
// current).
#pragma once

// Before the window library starts: a lost connection to the window system,
// or a request it refuses, writes one line on standard error and calls
// end_process(1), which must not return, instead of the system library's own
// exit, which would run the static destructors under the other threads.
// end_process runs on whichever thread talked to the window system. Main
// thread.
void window_system_prepare(void (*end_process)(int code));

enum class WindowSystemKey { pause, break_key, shift_tab };

// Watches the current window for the keys above and asks the window
// library's own connection for auto-repeat as repeated presses. False when
// the window system offers neither (the other functions then do nothing).
bool window_system_attach();

// Hands every key event seen since the last call to handler, in order.
void window_system_poll(void (*handler)(WindowSystemKey key, bool down));

// Whether the window was asked to close (its close button, Alt+F4, the
// desktop) since the last call, where the window system takes that request
// before the window library, which then keeps the window. False where the
// window library reports the close itself (its close callback).
bool window_system_take_close_request();

// Stops watching; the window is gone.
void window_system_detach();

// The graphics driver of the default screen renders on the processor (a
// software renderer), asked before any window exists so that the window's
// display mode can take it into account. False when the driver cannot tell.
bool window_system_software_renderer();
