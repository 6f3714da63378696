// Keyboard callbacks to KeyCodes: control characters, Delete and the
// special-key table.
#include "runtime/keyboard/input.h"

#include <gtest/gtest.h>

namespace {

TEST(CharKeyCode, ControlLettersComeBackAsLettersAndDeleteAsExtended)
{
    struct Case {
        int character, modifiers;
        KeyCode code;
    } cases[] = {
        {'a', 0, 'a'},
        {'A', window_modifier_shift, 'A'},
        {1, window_modifier_ctrl, 'a'},                   // Ctrl+A
        {1, window_modifier_ctrl | window_modifier_shift, 'A'},  // Ctrl+Shift+A
        {26, window_modifier_ctrl, 'z'},
        {10, window_modifier_ctrl, 13},                   // Ctrl+Enter
        {10, 0, 10},
        {13, window_modifier_ctrl, 'm'},                  // Ctrl+M (X11 gives Ctrl+Enter so too)
        {27, window_modifier_ctrl, 27},                   // not a letter
        {1, 0, 1},                                 // without Ctrl left alone
        {127, 0, 0x5300},                          // Delete
        {127, window_modifier_ctrl, 0x5300},
        {0, 0, 0},
        {233, 0, 233},                             // a national letter
        {'a', window_modifier_alt, 'a'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(char_key_code(c.character, c.modifiers), c.code)
            << c.character << " with " << c.modifiers;
}

TEST(SpecialKeyCode, FollowsTheTableAndIgnoresOthers)
{
    using K = WindowKey;
    struct Case {
        WindowKey key;
        KeyCode code;
    } cases[] = {
        {K::f1, 0x3B00},        {K::f10, 0x4400},         {K::f11, 0x8500},
        {K::f12, 0x8600},       {K::left, 0x4B00},        {K::up, 0x4800},
        {K::right, 0x4D00},     {K::down, 0x5000},        {K::page_up, 0x4900},
        {K::page_down, 0x5100}, {K::home, 0x4700},        {K::end, 0x4F00},
        {K::insert, 0x5200},    {K::left_shift, 100304},  {K::right_shift, 100303},
        {K::left_ctrl, 100306}, {K::right_ctrl, 100305},  {K::left_alt, 100308},
        {K::right_alt, 100307}, {K::none, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(special_key_code(c.key), c.code) << static_cast<int>(c.key);
    for (int key = 1; key <= 9; ++key)
        EXPECT_EQ(special_key_code(static_cast<WindowKey>(static_cast<int>(K::f1) + key - 1)),
                  (0x3A + key) << 8)
            << "F" << key;
}

TEST(PublicKeyCodes, AreTheCodesTheWindowsKeysMake)
{
    // A program asks is_key_held by these names: each must be the code the
    // window's key press turns into, or the key never reads as held.
    using K = WindowKey;
    EXPECT_EQ(special_key_code(K::left), key_code_left);
    EXPECT_EQ(special_key_code(K::right), key_code_right);
    EXPECT_EQ(special_key_code(K::up), key_code_up);
    EXPECT_EQ(special_key_code(K::down), key_code_down);
    EXPECT_EQ(char_key_code(27, 0), key_code_escape);
    EXPECT_EQ(char_key_code(13, 0), key_code_enter);
    EXPECT_EQ(char_key_code(' ', 0), key_code_space);
}

}  // namespace
