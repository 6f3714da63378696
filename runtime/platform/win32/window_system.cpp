// Pause, Break and the close request on Win32. The window's procedure is
// subclassed so that these messages are seen before the window library's:
// the library would destroy the window at WM_CLOSE, reports no Pause or
// Break press, and turns the releases of Pause and the lock keys into stray
// characters. Those messages stop here; every other one goes on to the
// library. Windows repeats a held key as presses already, and Shift+Tab
// reaches the library as Tab with Shift, so neither needs anything here.
//
// Threads: main thread, which owns the window (the procedure runs there too).
#include "runtime/platform/win32/desktop_state.h"

namespace {

bool is_key_press(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool is_key_message(UINT message)
{
    return is_key_press(message) || message == WM_KEYUP || message == WM_SYSKEYUP;
}

// True when the key message is taken here.
bool take_key(Win32Desktop& desktop, UINT message, WPARAM virtual_key)
{
    switch (virtual_key) {
    case VK_PAUSE:
    case VK_CANCEL: {
        // Ctrl+Pause arrives as VK_CANCEL. Which key it was is decided at the
        // press: a release may come as VK_PAUSE once Ctrl is up.
        bool down = is_key_press(message);
        if (down)
            desktop.pressed_as_break = virtual_key == VK_CANCEL;
        desktop.taken_keys.push_back(
            {desktop.pressed_as_break ? WindowSystemKey::break_key : WindowSystemKey::pause, down});
        return true;
    }
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        // The lock states live in the thread's input state, which taking the
        // message from the queue has already updated; the library reports
        // these keys as nothing but stray releases.
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w_param, LPARAM l_param)
{
    Win32Desktop& desktop = win32_desktop;
    if (message == WM_CLOSE) {
        desktop.close_requested = true;
        return 0;
    }
    if (is_key_message(message) && take_key(desktop, message, w_param))
        return 0;
    return CallWindowProcW(desktop.library_procedure, window, message, w_param, l_param);
}

}  // namespace

// Nothing ends the process from under the runtime here: the window library
// reports its own failures through the error function it is given.
void window_system_prepare(void (*)(int)) {}

bool window_system_attach()
{
    HWND window = WindowFromDC(wglGetCurrentDC());
    if (window == nullptr)
        return false;
    Win32Desktop& desktop = win32_desktop;
    desktop.library_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_procedure)));
    if (desktop.library_procedure == nullptr)
        return false;
    desktop.window = window;
    sample_keyboard_state();
    return true;
}

void window_system_poll(void (*handler)(WindowSystemKey key, bool down))
{
    Win32Desktop& desktop = win32_desktop;
    sample_keyboard_state();
    // Swapped out first: a handler that shows a box runs a message loop,
    // which may take more keys meanwhile.
    std::vector<TakenKey> keys;
    keys.swap(desktop.taken_keys);
    for (const TakenKey& taken : keys)
        handler(taken.key, taken.down);
}

bool window_system_take_close_request()
{
    Win32Desktop& desktop = win32_desktop;
    bool requested = desktop.close_requested;
    desktop.close_requested = false;
    return requested;
}

void window_system_detach()
{
    Win32Desktop& desktop = win32_desktop;
    HWND window = desktop.window.exchange(nullptr);
    if (window != nullptr && IsWindow(window))
        SetWindowLongPtrW(window, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(desktop.library_procedure));
    desktop.taken_keys.clear();
    desktop.pressed_as_break = false;
    desktop.close_requested = false;
}

// Windows gives no portable way to ask before a window exists whether the
// driver renders on the processor.
bool window_system_software_renderer()
{
    return false;
}
