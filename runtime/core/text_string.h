// Byte strings as the script sees them, and the stack of temporary strings
// that every statement releases at its end.
//
// Threads: program thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TextString {
    std::string owned;                 // the bytes, unless borrowed
    const char* borrowed_bytes = nullptr;
    int32_t length = 0;
    bool temporary = false;  // on the temporary stack, released at statement end
    bool borrowed = false;   // bytes are constant data, never freed

    std::string_view view() const
    {
        return {borrowed ? borrowed_bytes : owned.data(), static_cast<size_t>(length)};
    }
};

struct TemporaryStrings {
    std::vector<TextString*> live;  // made since the current statement began

    void reset();
};

extern TemporaryStrings temporary_strings;

// A temporary string holding a copy of bytes.
TextString* make_temporary(std::string_view bytes);

// A temporary string that borrows a literal of the script.
TextString* borrow_literal(const char* literal);

// A non-temporary copy, released with release_string.
TextString* copy_string(const TextString& source);
void release_string(TextString* string);

// Releases every temporary made since the statement began.
void release_temporaries();
