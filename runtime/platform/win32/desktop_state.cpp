#include "runtime/platform/win32/desktop_state.h"

Win32Desktop win32_desktop;

void window_setup_began()
{
    win32_desktop.input_thread = GetCurrentThreadId();
}

// A message box here starts no helper process, so the boxes of other threads
// need not wait for the window's set-up.
void window_setup_finished() {}
