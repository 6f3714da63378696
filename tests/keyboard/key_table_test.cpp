// Key presses through the translation table into the key ring and back out
// of read_key, with the modifiers held as the window delivers them.
#include "keyboard_fixture.h"

#include "runtime/core/core_state.h"
#include "runtime/core/low_memory.h"
#include "runtime/keyboard/key_press.h"
#include "runtime/keyboard/key_ring.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/platform/headless/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KeyTableTest = KeyboardTest;

// Modifiers go down first and come up last, as a typist's fingers do.
void type_key(const std::vector<KeyCode>& modifiers, KeyCode code)
{
    // Each modifier goes down before the key, then is released in reverse order after it.
    for (KeyCode modifier : modifiers)
        key_down(modifier);
    key_down(code);
    key_up(code);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        key_up(*it);
}

// An extended entry reads back as 0 followed by its scan code, and an empty ring as an empty
// string.
std::string read_string()
{
    return std::string(read_key()->view());
}

// Left-hand modifiers stand for either side in the cases below, except where a case names the
// right one.
constexpr KeyCode shift = key_left_shift;
constexpr KeyCode ctrl = key_left_ctrl;
constexpr KeyCode alt = key_left_alt;

// Alt overrides Ctrl and Shift and stores character 0. A function key's scan code moves with its
// modifier: F1 gives 0x3B alone, 0x54 with Shift, 0x5E with Ctrl and 0x68 with Alt. Codes with no
// table entry, such as Alt+Tab, Alt+space, Ctrl+comma, a lone modifier and out-of-range codes,
// store nothing.
TEST_F(KeyTableTest, TypedKeysComeBackAsTheirCharacterAndScanCode)
{
    struct Case {
        const char* name;
        std::vector<KeyCode> modifiers;
        KeyCode code;
        int character;  // the stored entry; -1 when nothing is stored
        int scan_code;
    } cases[] = {
        {"a", {}, 'a', 'a', 0x1E},
        {"Shift+A", {shift}, 'A', 'A', 0x1E},
        {"Ctrl+A", {ctrl}, 'a', 1, 0x1E},
        {"Ctrl+Shift+A", {ctrl, shift}, 'A', 1, 0x1E},
        {"Alt+A", {alt}, 'a', 0, 0x1E},
        {"right Alt+A", {key_right_alt}, 'a', 0, 0x1E},
        {"Alt over Ctrl and Shift", {shift, ctrl, alt}, 'a', 0, 0x1E},
        {"F1", {}, 0x3B00, 0, 0x3B},
        {"Shift+F1", {shift}, 0x3B00, 0, 0x54},
        {"Ctrl+F1", {ctrl}, 0x3B00, 0, 0x5E},
        {"Alt+F1", {alt}, 0x3B00, 0, 0x68},
        {"Alt+F10", {alt}, 0x4400, 0, 0x71},
        {"F11", {}, 0x8500, 0, 0x85},
        {"Ctrl+F12", {key_right_ctrl}, 0x8600, 0, 0x8A},
        {"Up", {}, 0x4800, 0, 0x48},
        {"Ctrl+Up", {ctrl}, 0x4800, 0, 0x8D},
        {"Alt+Page Down", {alt}, 0x5100, 0, 0xA1},
        {"Delete", {}, key_delete, 0, 0x53},
        {"Alt+Delete", {alt}, key_delete, 0, 0xA3},
        {"F4 alone", {}, key_f4, 0, 0x3E},
        {"Enter", {}, 13, 13, 0x1C},
        {"Ctrl+Enter", {ctrl}, 13, 10, 0x1C},
        {"Esc", {}, 27, 27, 0x01},
        {"Tab", {}, 9, 9, 0x0F},
        {"Shift+Tab", {shift}, 9, 0, 0x0F},
        {"Ctrl+Tab", {ctrl}, 9, 0, 0x94},
        {"Alt+Tab", {alt}, 9, -1, 0},
        {"Ctrl+Backspace", {ctrl}, 8, 127, 0x0E},
        {"Alt+Backspace", {alt}, 8, 0, 0x0E},
        {"space", {}, ' ', ' ', 0x39},
        {"Ctrl+space", {ctrl}, ' ', ' ', 0x39},
        {"Alt+space", {alt}, ' ', -1, 0},
        {"!", {shift}, '!', '!', 0x02},
        {"~", {shift}, '~', '~', 0x29},
        {"|", {shift}, '|', '|', 0x2B},
        {"?", {shift}, '?', '?', 0x35},
        {"=", {}, '=', '=', 0x0D},
        {"Ctrl+2", {ctrl}, '2', 0, 0x03},
        {"Ctrl+@", {ctrl, shift}, '@', 0, 0x03},
        {"Ctrl+[", {ctrl}, '[', 27, 0x1A},
        {"Ctrl+|", {ctrl, shift}, '|', 28, 0x2B},
        {"Ctrl+}", {ctrl, shift}, '}', 29, 0x1B},
        {"Ctrl+6", {ctrl}, '6', 30, 0x07},
        {"Ctrl+-", {ctrl}, '-', 31, 0x0C},
        {"Ctrl+comma", {ctrl}, ',', -1, 0},
        {"Ctrl+1", {ctrl}, '1', -1, 0},
        {"Alt+1", {alt}, '1', 0, 0x78},
        {"Alt+!", {alt, shift}, '!', 0, 0x78},
        {"Alt+=", {alt}, '=', 0, 0x83},
        {"Alt+/", {alt}, '/', 0, 0x35},
        {"Alt+backquote", {alt}, '`', 0, 0x29},
        {"character 0", {}, 0, 0, 0},
        {"character 0 with Alt", {alt}, 0, 0, 0},
        {"character 0xE9", {}, 0xE9, 0xE9, 0},
        {"character 0xE9 with Ctrl", {ctrl}, 0xE9, 0xE9, 0},
        {"character 127", {}, 127, 127, 0},
        {"control character 1", {}, 1, 1, 0},
        {"extended code without a key", {}, 0x7700, 0, 0x77},
        {"modifier alone", {}, key_right_shift, -1, 0},
        {"code past the extended range", {}, 100100, -1, 0},
        {"negative code", {}, -5, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case drains the ring, so head and tail are equal here and the new entry lands at
        // 0x400 plus this head.
        uint8_t head = low_memory_load(key_ring_head_offset);
        type_key(c.modifiers, c.code);
        if (c.character < 0) {
            EXPECT_EQ(low_memory_load(key_ring_tail_offset), head);
            EXPECT_EQ(read_string(), "");
            continue;
        }
        ASSERT_EQ(low_memory_load(key_ring_tail_offset), next_key_ring_offset(head));
        EXPECT_EQ(low_memory_load(0x400 + size_t{head}), c.character);
        EXPECT_EQ(low_memory_load(0x401 + size_t{head}), c.scan_code);
        // The read gives two bytes only when the character is 0 and the scan code is not. For
        // example, Alt+A stores 0 and 0x1E and reads back as {0, 0x1E}, while character 0 with
        // scan code 0 reads back as one zero byte.
        std::string expected = c.character != 0 || c.scan_code == 0
                                   ? std::string(1, static_cast<char>(c.character))
                                   : std::string({'\0', static_cast<char>(c.scan_code)});
        EXPECT_EQ(read_string(), expected);
        EXPECT_EQ(read_string(), "");
        // type_key has released every key, so nothing may still be held.
        EXPECT_TRUE(keyboard.held_keys.empty());
    }
}

// Scan codes rise by one along each keyboard row, and Shift does not change them. For example,
// 'w', the second key of the row starting at 0x10, stores 0x11, and 'W' stores the same code.
TEST_F(KeyTableTest, EveryPrintableKeyStoresItsKeysScanCode)
{
    const char* rows[][2] = {
        {"1234567890-=", "!@#$%^&*()_+"},
        {"qwertyuiop[]", "QWERTYUIOP{}"},
        {"asdfghjkl;'`", "ASDFGHJKL:\"~"},
        {"\\zxcvbnm,./", "|ZXCVBNM<>?"},
    };
    const int first_scan[] = {0x02, 0x10, 0x1E, 0x2B};
    for (int r = 0; r < 4; ++r) {
        for (int shifted = 0; shifted < 2; ++shifted) {
            std::string keys = rows[r][shifted];
            for (size_t i = 0; i < keys.size(); ++i) {
                SCOPED_TRACE(std::string(1, keys[i]));
                uint8_t head = low_memory_load(key_ring_head_offset);
                type_key(shifted ? std::vector<KeyCode>{shift} : std::vector<KeyCode>{},
                         static_cast<unsigned char>(keys[i]));
                EXPECT_EQ(low_memory_load(0x400 + size_t{head}), static_cast<unsigned char>(keys[i]));
                EXPECT_EQ(low_memory_load(0x401 + size_t{head}), first_scan[r] + static_cast<int>(i));
                EXPECT_EQ(read_string(), std::string(1, keys[i]));
            }
        }
    }
}

}  // namespace
