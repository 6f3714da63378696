// Keys as a program reads them: two-byte entries of the classic PC key ring,
// filled by the window's key presses, and which keys are held down now.
//
// Threads: read_key on the program thread only; is_key_held on any.
#pragma once

#include <vazizuvo/strings.h>

#include <cstdint>

// A key as the window reports it: 1-255 a character (27 Escape, 13 Enter,
// ' ' Space, a letter as typed), scan code x 256 for keys that type none.
using KeyCode = int32_t;
constexpr KeyCode key_code_escape = 27;
constexpr KeyCode key_code_enter = 13;
constexpr KeyCode key_code_space = ' ';
constexpr KeyCode key_code_up = 0x4800;
constexpr KeyCode key_code_left = 0x4B00;
constexpr KeyCode key_code_right = 0x4D00;
constexpr KeyCode key_code_down = 0x5000;

// 1 while the key is held down, else 0: for a program that moves while a
// key is held rather than once per key typed. Auto-repeat does not change
// the answer.
int32_t is_key_held(KeyCode code);

// Takes the oldest key-ring entry as a temporary string of 0 (no key waiting),
// 1 (a character) or 2 bytes (0 and a scan code).
TextString* read_key();
