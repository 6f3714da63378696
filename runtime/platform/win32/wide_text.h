// The runtime's texts are UTF-8; Windows' wide calls take UTF-16. Both
// conversions used by the Win32 backend's calls.
//
// Threads: any; no state.
#pragma once

#include <string>

// False for empty text and for bytes that are not UTF-8.
bool utf8_to_wide(const std::string& text, std::wstring* wide);

// Empty for text that is not UTF-16.
std::string wide_to_utf8(const std::wstring& wide);
