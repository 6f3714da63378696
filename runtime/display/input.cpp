// Translation of the window library's keyboard callbacks into KeyCodes.
#include "runtime/display/input.h"

#include <GL/freeglut.h>

KeyCode char_key_code(int character, int modifiers)
{
    // With Ctrl held, control codes 1 to 26 become letters again: 1 becomes 65 with Shift and 97
    // without. Ctrl with 10 becomes 13.
    if ((modifiers & modifier_ctrl) != 0) {
        if (character == 10)
            character = 13;
        else if (character >= 1 && character <= 26)
            character += (modifiers & modifier_shift) != 0 ? 64 : 96;
    }
    // Every other character is its own KeyCode.
    if (character == 127)
        return key_delete;
    return character;
}

KeyCode special_key_code(int key)
{
    // Each listed special key has a fixed KeyCode; any other key gives 0.
    switch (key) {
    case GLUT_KEY_F1: return 0x3B00;
    case GLUT_KEY_F2: return 0x3C00;
    case GLUT_KEY_F3: return 0x3D00;
    case GLUT_KEY_F4: return 0x3E00;
    case GLUT_KEY_F5: return 0x3F00;
    case GLUT_KEY_F6: return 0x4000;
    case GLUT_KEY_F7: return 0x4100;
    case GLUT_KEY_F8: return 0x4200;
    case GLUT_KEY_F9: return 0x4300;
    case GLUT_KEY_F10: return 0x4400;
    case GLUT_KEY_F11: return 0x8500;
    case GLUT_KEY_F12: return 0x8600;
    case GLUT_KEY_LEFT: return 0x4B00;
    case GLUT_KEY_UP: return 0x4800;
    case GLUT_KEY_RIGHT: return 0x4D00;
    case GLUT_KEY_DOWN: return 0x5000;
    case GLUT_KEY_PAGE_UP: return 0x4900;
    case GLUT_KEY_PAGE_DOWN: return 0x5100;
    case GLUT_KEY_HOME: return 0x4700;
    case GLUT_KEY_END: return 0x4F00;
    case GLUT_KEY_INSERT: return key_insert;
    case GLUT_KEY_SHIFT_L: return key_left_shift;
    case GLUT_KEY_SHIFT_R: return key_right_shift;
    case GLUT_KEY_CTRL_L: return key_left_ctrl;
    case GLUT_KEY_CTRL_R: return key_right_ctrl;
    case GLUT_KEY_ALT_L: return key_left_alt;
    case GLUT_KEY_ALT_R: return key_right_alt;
    default: return 0;
    }
}

void translate_char_key(unsigned char character, bool down)
{
    // glutGetModifiers reports the modifiers only inside an input callback, so they are read here
    // as the event arrives.
    KeyCode code = char_key_code(character, glutGetModifiers());
    if (down)
        key_down(code);
    else
        key_up(code);
}

void translate_special_key(int key, bool down)
{
    KeyCode code = special_key_code(key);
    // Keys mapped to 0 reach neither key_down nor key_up.
    if (code == 0)
        return;
    if (down)
        key_down(code);
    else
        key_up(code);
}
