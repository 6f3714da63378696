// Whole-file reading for the media loaders on Windows, shared by the Win32
// backend and the headless one when it is built for Windows.
//
// Threads: any; no state.
#include "runtime/platform/platform.h"
#include "runtime/platform/win32/wide_text.h"

#include <climits>
#include <cstdint>
#include <new>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

struct FileHandle {
    HANDLE handle;
    ~FileHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

}  // namespace

bool read_regular_file(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::wstring wide;
    // The wide call takes any folder the user unpacked the program into,
    // whatever the ANSI code page.
    if (!utf8_to_wide(path, &wide))
        return false;
    // Opening a device name (CON, NUL, COM1) or a pipe never waits for a
    // peer here; whatever opens is refused below unless it is a file on disk.
    FileHandle file{CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE)
        return false;
    if (GetFileType(file.handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(file.handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    LARGE_INTEGER file_size {};
    if (!GetFileSizeEx(file.handle, &file_size) || file_size.QuadPart < 0 ||
        file_size.QuadPart > INT32_MAX)
        return false;
    const size_t size = static_cast<size_t>(file_size.QuadPart);
    try {
        bytes->resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        if (!ReadFile(file.handle, bytes->data() + done, static_cast<DWORD>(size - done), &got,
                      nullptr) ||
            got == 0)
            return false;  // an error, or the file shrank while being read
        done += got;
    }
    return true;
}
