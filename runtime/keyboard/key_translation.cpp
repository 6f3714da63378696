// The key translation table, built at compile time from the US keyboard
// layout: printable characters from the key each sits on, then the few
// control keys and the extended keys.
#include "runtime/keyboard/key_translation.h"

#include <string_view>

namespace {

using Table = std::array<KeyTranslation, key_translation_rows>;

// Printable characters by key, in scan-code order within each keyboard row:
// the unshifted character and the shifted one.
struct KeyRow {
    std::string_view plain;
    std::string_view shifted;
    int32_t first_scan;
};

constexpr KeyRow keyboard_rows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

// Ctrl with a printable key: the C0 control codes of the letters and of
// [ \ ] ^ _ (with the symbols sharing their keys), character 0 for 2 and @.
constexpr int32_t ctrl_result(char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 1;
    switch (c) {
    case '[': case '{': return 27;
    case '\\': case '|': return 28;
    case ']': case '}': return 29;
    case '^': case '6': return 30;
    case '_': case '-': return 31;
    case '2': case '@': return 0x0300;
    case ' ': return 32;
    default: return 0;
    }
}

// Alt with a printable key: the top row's scan codes move up by 0x76, every
// other key gives its own scan code.
constexpr int32_t alt_result(int32_t scan_code, bool top_row)
{
    return 0x100 * (top_row ? 0x76 + scan_code : scan_code);
}

constexpr void set_character(Table& table, char c, int32_t scan_code, bool top_row)
{
    auto code = static_cast<unsigned char>(c);
    KeyTranslation& row = table[code];
    row.scan_code = scan_code;
    row.plain = code;
    row.shift = code;
    row.ctrl = ctrl_result(c);
    row.alt = c == ' ' ? 0 : alt_result(scan_code, top_row);
}

// A key outside the character rows: its code, its scan code and its plain,
// Shift, Ctrl and Alt results.
struct SpecialKey {
    int32_t code, scan_code, plain, shift, ctrl, alt;
};

constexpr SpecialKey control_keys[] = {
    {8, 0x0E, 8, 8, 127, 0x0E00},         // Backspace
    {9, 0x0F, 9, 0x0F00, 0x9400, 0},      // Tab
    {13, 0x1C, 13, 13, 10, 0},            // Enter
    {27, 0x01, 27, 27, 27, 0},            // Esc
};

// Extended keys: their code, their scan code, then the scan bytes of the
// plain, Shift, Ctrl and Alt results. F11 and F12 store results away from
// their scan codes.
constexpr SpecialKey extended_keys[] = {
    {0x8500, 0x57, 0x85, 0x85, 0x89, 0x8B},  // F11
    {0x8600, 0x58, 0x86, 0x86, 0x8A, 0x8C},  // F12
    {0x4700, 0x47, 0x47, 0x47, 0x77, 0x97},  // Home
    {0x4800, 0x48, 0x48, 0x48, 0x8D, 0x98},  // Up
    {0x4900, 0x49, 0x49, 0x49, 0x84, 0x99},  // Page Up
    {0x4B00, 0x4B, 0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D00, 0x4D, 0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F00, 0x4F, 0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x5000, 0x50, 0x50, 0x50, 0x91, 0xA0},  // Down
    {0x5100, 0x51, 0x51, 0x51, 0x76, 0xA1},  // Page Down
    {0x5200, 0x52, 0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x5300, 0x53, 0x53, 0x53, 0x93, 0xA3},  // Delete
};

constexpr void set_extended(Table& table, const SpecialKey& key)
{
    table[256 + key.code / 256] = {key.code,          key.scan_code,     key.plain * 0x100,
                                   key.shift * 0x100, key.ctrl * 0x100, key.alt * 0x100};
}

constexpr Table build_table()
{
    Table table{};
    // Characters without a key of their own are stored as they are.
    for (int32_t code = 0; code < 256; ++code)
        table[code] = {code, 0, code, code, code, code};
    for (const KeyRow& key_row : keyboard_rows) {
        bool top_row = key_row.first_scan == 0x02;
        for (size_t i = 0; i < key_row.plain.size(); ++i) {
            int32_t scan_code = key_row.first_scan + static_cast<int32_t>(i);
            set_character(table, key_row.plain[i], scan_code, top_row);
            set_character(table, key_row.shifted[i], scan_code, top_row);
        }
    }
    set_character(table, ' ', 0x39, false);
    for (const SpecialKey& key : control_keys)
        table[key.code] = {key.code, key.scan_code, key.plain, key.shift, key.ctrl, key.alt};

    // Extended rows of codes without a key stay zero: such a code is stored
    // as character 0 with its own high byte, whatever the modifiers.
    for (int32_t f = 0; f < 10; ++f) {  // F1 to F10
        int32_t scan_code = 0x3B + f;
        set_extended(table, {scan_code * 0x100, scan_code, scan_code, 0x54 + f, 0x5E + f, 0x68 + f});
    }
    for (const SpecialKey& key : extended_keys)
        set_extended(table, key);
    return table;
}

}  // namespace

constinit const std::array<KeyTranslation, key_translation_rows> key_translations = build_table();
