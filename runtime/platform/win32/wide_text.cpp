/*
 * Converts between UTF-8 and UTF-16 in two passes each: a first call with no buffer sizes the
 * result, a second fills it. Invalid input fails rather than being replaced.
 */
#include "runtime/platform/win32/wide_text.h"

#include <climits>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

bool utf8_to_wide(const std::string& text, std::wstring* wide)
{
    // The size limit keeps the cast to int, the length type of the Win32 calls, from overflowing.
    if (text.empty() || text.size() > INT_MAX)
        return false;
    const int length = static_cast<int>(text.size());
    // Passing the length rather than -1 counts no terminating null, so needed is exactly the
    // character count.
    int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return false;
    wide->assign(static_cast<size_t>(needed), L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide->data(),
                               needed) == needed;
}

std::string wide_to_utf8(const std::wstring& wide)
{
    if (wide.empty() || wide.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(wide.size());
    int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr,
                                     0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string text(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, text.data(),
                            needed, nullptr, nullptr) != needed)
        return {};
    return text;
}
