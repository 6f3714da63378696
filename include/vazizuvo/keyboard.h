// Keys as a program reads them: two-byte entries of the classic PC key ring,
// filled by the window's key presses.
//
// Threads: the program thread only.
#pragma once

#include <vazizuvo/strings.h>

// Takes the oldest key-ring entry as a temporary string of 0 (no key waiting),
// 1 (a character) or 2 bytes (0 and a scan code).
TextString* read_key();
