// Translation of the window library's keyboard callbacks, and of the keys
// only the window system reports, into KeyCodes.
#include "runtime/keyboard/input.h"
#include "runtime/keyboard/key_press.h"

KeyCode char_key_code(int character, int modifiers)
{
    if ((modifiers & window_modifier_ctrl) != 0) {
        if (character == 10)
            character = 13;
        else if (character >= 1 && character <= 26)
            character += (modifiers & window_modifier_shift) != 0 ? 64 : 96;
    }
    if (character == 127)
        return key_delete;
    return character;
}

KeyCode special_key_code(WindowKey key)
{
    switch (key) {
    case WindowKey::f1: return 0x3B00;
    case WindowKey::f2: return 0x3C00;
    case WindowKey::f3: return 0x3D00;
    case WindowKey::f4: return 0x3E00;
    case WindowKey::f5: return 0x3F00;
    case WindowKey::f6: return 0x4000;
    case WindowKey::f7: return 0x4100;
    case WindowKey::f8: return 0x4200;
    case WindowKey::f9: return 0x4300;
    case WindowKey::f10: return 0x4400;
    case WindowKey::f11: return 0x8500;
    case WindowKey::f12: return 0x8600;
    case WindowKey::left: return 0x4B00;
    case WindowKey::up: return 0x4800;
    case WindowKey::right: return 0x4D00;
    case WindowKey::down: return 0x5000;
    case WindowKey::page_up: return 0x4900;
    case WindowKey::page_down: return 0x5100;
    case WindowKey::home: return 0x4700;
    case WindowKey::end: return 0x4F00;
    case WindowKey::insert: return key_insert;
    case WindowKey::left_shift: return key_left_shift;
    case WindowKey::right_shift: return key_right_shift;
    case WindowKey::left_ctrl: return key_left_ctrl;
    case WindowKey::right_ctrl: return key_right_ctrl;
    case WindowKey::left_alt: return key_left_alt;
    case WindowKey::right_alt: return key_right_alt;
    default: return 0;
    }
}

void translate_char_key(unsigned char character, int modifiers, bool down)
{
    KeyCode code = char_key_code(character, modifiers);
    if (down)
        key_down(code);
    else
        key_up(code);
}

void translate_special_key(WindowKey key, bool down)
{
    KeyCode code = special_key_code(key);
    if (code == 0)
        return;
    if (down)
        key_down(code);
    else
        key_up(code);
}

namespace {

// Shift+Tab seen by the window system: the window library may already have
// handled the Shift release that followed it, so Shift is held around the
// press if it no longer is, as it was when the key was pressed.
void shift_tab_down()
{
    bool shift_held = is_key_held(key_left_shift) != 0 || is_key_held(key_right_shift) != 0;
    if (!shift_held)
        key_down(key_left_shift);
    key_down(9);
    if (!shift_held)
        key_up(key_left_shift);
}

}  // namespace

void translate_window_system_key(WindowSystemKey key, bool down)
{
    switch (key) {
    case WindowSystemKey::pause:
        down ? key_down(key_pause) : key_up(key_pause);
        break;
    case WindowSystemKey::break_key:
        down ? key_down(key_break) : key_up(key_break);
        break;
    case WindowSystemKey::shift_tab:
        down ? shift_tab_down() : key_up(9);
        break;
    }
}
