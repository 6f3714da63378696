// Keyboard callbacks to KeyCodes: control characters, Delete and the
// special-key table.
#include "runtime/display/input.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

namespace {

// The table pins char_key_code: with Ctrl held, codes 1 to 26 come back as letters, lower case
// unless Shift is held too, so 1 gives 'a' and 26 gives 'z'. Code 10 with Ctrl is the one
// exception and gives 13. Code 127 gives the extended code 0x5300 whether or not Ctrl is held.
TEST(CharKeyCode, ControlLettersComeBackAsLettersAndDeleteAsExtended)
{
    struct Case {
        int character, modifiers;
        KeyCode code;
    } cases[] = {
        {'a', 0, 'a'},
        {'A', modifier_shift, 'A'},
        {1, modifier_ctrl, 'a'},                   // Ctrl+A
        {1, modifier_ctrl | modifier_shift, 'A'},  // Ctrl+Shift+A
        {26, modifier_ctrl, 'z'},
        {10, modifier_ctrl, 13},                   // Ctrl+Enter
        {10, 0, 10},
        {13, modifier_ctrl, 'm'},                  // Ctrl+M (X11 gives Ctrl+Enter so too)
        {27, modifier_ctrl, 27},                   // not a letter
        {1, 0, 1},                                 // without Ctrl left alone
        {127, 0, 0x5300},                          // Delete
        {127, modifier_ctrl, 0x5300},
        {0, 0, 0},
        {233, 0, 233},                             // a national letter
        {'a', modifier_alt, 'a'},
    };
    // Streaming the character and modifiers names the failing row, which the compared values alone
    // would not show.
    for (const auto& c : cases)
        EXPECT_EQ(char_key_code(c.character, c.modifiers), c.code)
            << c.character << " with " << c.modifiers;
}

// Keys missing from the mapping, such as Num Lock, Begin, Delete and 0, give 0.
TEST(SpecialKeyCode, FollowsTheTableAndIgnoresOthers)
{
    struct Case {
        int key;
        KeyCode code;
    } cases[] = {
        {GLUT_KEY_F1, 0x3B00},        {GLUT_KEY_F10, 0x4400},      {GLUT_KEY_F11, 0x8500},
        {GLUT_KEY_F12, 0x8600},       {GLUT_KEY_LEFT, 0x4B00},     {GLUT_KEY_UP, 0x4800},
        {GLUT_KEY_RIGHT, 0x4D00},     {GLUT_KEY_DOWN, 0x5000},     {GLUT_KEY_PAGE_UP, 0x4900},
        {GLUT_KEY_PAGE_DOWN, 0x5100}, {GLUT_KEY_HOME, 0x4700},     {GLUT_KEY_END, 0x4F00},
        {GLUT_KEY_INSERT, 0x5200},    {GLUT_KEY_SHIFT_L, 100304},  {GLUT_KEY_SHIFT_R, 100303},
        {GLUT_KEY_CTRL_L, 100306},    {GLUT_KEY_CTRL_R, 100305},   {GLUT_KEY_ALT_L, 100308},
        {GLUT_KEY_ALT_R, 100307},     {GLUT_KEY_NUM_LOCK, 0},      {GLUT_KEY_BEGIN, 0},
        {GLUT_KEY_DELETE, 0},         {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(special_key_code(c.key), c.code) << c.key;
    // F1 to F9 run in one sequence: key 1 gives (0x3A + 1) << 8 = 0x3B00, as the F1 row expects,
    // and key 9 gives 0x4300; F11 and F12 break the run, so they stay in the table.
    for (int key = 1; key <= 9; ++key)
        EXPECT_EQ(special_key_code(key), (0x3A + key) << 8) << "F" << key;
}

}  // namespace
