// The lock and modifier keys through GetKeyState, which answers from the
// calling thread's own input state. Only the thread that takes the window's
// input messages sees it move, so that thread samples it (at start-up and at
// every window-system poll) and every other thread reads the sample.
//
// Threads: any.
#include "runtime/platform/win32/desktop_state.h"

#include <iterator>

namespace {

struct KeyBit {
    bool KeyboardSnapshot::*field;
    int virtual_key;
    bool toggle;  // the lock's state rather than whether the key is held
};

constexpr KeyBit key_bits[] = {
    {&KeyboardSnapshot::scroll_lock_on, VK_SCROLL, true},
    {&KeyboardSnapshot::caps_lock_on, VK_CAPITAL, true},
    {&KeyboardSnapshot::num_lock_on, VK_NUMLOCK, true},
    {&KeyboardSnapshot::scroll_lock_held, VK_SCROLL, false},
    {&KeyboardSnapshot::left_shift_held, VK_LSHIFT, false},
    {&KeyboardSnapshot::right_shift_held, VK_RSHIFT, false},
    {&KeyboardSnapshot::left_ctrl_held, VK_LCONTROL, false},
    {&KeyboardSnapshot::right_ctrl_held, VK_RCONTROL, false},
    {&KeyboardSnapshot::left_alt_held, VK_LMENU, false},
    {&KeyboardSnapshot::right_alt_held, VK_RMENU, false},
};

uint32_t read_this_thread()
{
    uint32_t bits = 0;
    for (size_t i = 0; i < std::size(key_bits); ++i) {
        SHORT state = GetKeyState(key_bits[i].virtual_key);
        bool on = key_bits[i].toggle ? (state & 1) != 0 : (state & 0x8000) != 0;
        if (on)
            bits |= 1u << i;
    }
    return bits;
}

KeyboardSnapshot unpack(uint32_t bits)
{
    KeyboardSnapshot snapshot;
    for (size_t i = 0; i < std::size(key_bits); ++i)
        snapshot.*key_bits[i].field = (bits & (1u << i)) != 0;
    return snapshot;
}

}  // namespace

void sample_keyboard_state()
{
    win32_desktop.keyboard_sample = read_this_thread();
    win32_desktop.keyboard_sampled = true;
}

bool read_keyboard_state(KeyboardSnapshot* out)
{
    Win32Desktop& desktop = win32_desktop;
    if (GetCurrentThreadId() == desktop.input_thread.load())
        sample_keyboard_state();
    // A thread asking before any sample exists has only its own state.
    uint32_t bits = desktop.keyboard_sampled.load() ? desktop.keyboard_sample.load()
                                                    : read_this_thread();
    *out = unpack(bits);
    return true;
}
