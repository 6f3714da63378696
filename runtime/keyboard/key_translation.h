// The fixed table that turns a key press and the modifiers held into the
// character and scan code of a key-ring entry, as the classic PC keyboard
// gave them.
//
// Threads: read-only after static initialisation; any thread.
#pragma once

#include <array>
#include <cstdint>

// One row. A result of 0 gives no key, below 256 a character, 256 or more an
// extended key whose high byte is the scan code stored with character 0.
struct KeyTranslation {
    int32_t base_code = 0;  // the code the row stands for; nothing reads it here
    int32_t scan_code = 0;
    int32_t plain = 0;
    int32_t shift = 0;
    int32_t ctrl = 0;
    int32_t alt = 0;
};

// Rows 0-255 for character codes, 256 + code / 256 for extended codes.
constexpr int key_translation_rows = 512;

extern const std::array<KeyTranslation, key_translation_rows> key_translations;

enum class KeyModifier { none, shift, ctrl, alt };

// The row's result for the modifier in force.
constexpr int32_t translation_result(const KeyTranslation& row, KeyModifier modifier)
{
    switch (modifier) {
    case KeyModifier::shift: return row.shift;
    case KeyModifier::ctrl: return row.ctrl;
    case KeyModifier::alt: return row.alt;
    case KeyModifier::none: break;
    }
    return row.plain;
}
