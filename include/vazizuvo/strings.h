// Byte strings as a program passes them to the runtime and gets them back:
// literals borrowed where they are used, strings the runtime gives (such as
// read_key's) as temporaries that the end of the statement releases, and
// copies the program keeps until it releases them.
//
// Threads: the program thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// A temporary string holding a copy of bytes.
TextString* make_temporary(std::string_view bytes);

// A temporary string that borrows a literal of the script.
TextString* borrow_literal(const char* literal);

// A non-temporary copy, released with release_string.
TextString* copy_string(const TextString& source);
void release_string(TextString* string);
