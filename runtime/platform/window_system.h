// Window-system services the window library does not give: keys it never
// reports (Pause, Break as Ctrl+Pause, and Tab with Shift, which X11 turns
// into a key of its own), key repeats that arrive as repeated presses
// without releases between them, and whether the graphics driver draws on
// the processor.
//
// Threads: main thread only; all but window_system_software_renderer after
// the window library created the window (its drawing context must be
// current).
#pragma once

enum class WindowSystemKey { pause, break_key, shift_tab };

// Watches the current window for the keys above and asks the window
// library's own connection for auto-repeat as repeated presses. False when
// the window system offers neither (the other functions then do nothing).
bool window_system_attach();

// Hands every key event seen since the last call to handler, in order.
void window_system_poll(void (*handler)(WindowSystemKey key, bool down));

// Stops watching; the window is gone.
void window_system_detach();

// The graphics driver of the default screen renders on the processor (a
// software renderer), asked before any window exists so that the window's
// display mode can take it into account. False when the driver cannot tell.
bool window_system_software_renderer();
