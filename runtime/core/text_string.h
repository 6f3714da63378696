// Byte strings as the script sees them, and the stack of temporary strings
// that every statement releases at its end.
//
// Threads: program thread only.
#pragma once

#include <vazizuvo/strings.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TemporaryStrings {
    std::vector<TextString*> live;  // made since the current statement began

    void reset();
};

extern TemporaryStrings temporary_strings;

// Releases every temporary made since the statement began.
void release_temporaries();
