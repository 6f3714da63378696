// Windows programs for end-to-end tests, run under Wine on the private X
// server: one Wine prefix per test program, made on first use, with its
// server kept running until the test program ends. Single-threaded.
#pragma once

#include "tests/support/process.h"

#include <string>
#include <utility>
#include <vector>

// The folder of the Windows build's programs (demo.exe, its DLLs, its media
// and the end-to-end programs); empty when the tests were built without one.
std::string windows_program_dir();

// Path of a program or file in that folder.
std::string windows_program(const std::string& name);

// Copies the Windows program exe, the DLLs beside it and files, all from the
// Windows program folder, into a fresh folder whose path has spaces and
// letters outside ASCII, which a program must reach its own folder and files
// through; that folder, or "" (and a failed test) when the copy failed.
std::string copy_windows_program(const std::string& exe, const std::vector<std::string>& files);

// Such a copy, removed again with this object.
struct WindowsCopy {
    std::string folder;
    WindowsCopy(const std::string& exe, const std::vector<std::string>& files)
        : folder(copy_windows_program(exe, files))
    {
    }
    ~WindowsCopy();
    WindowsCopy(const WindowsCopy&) = delete;
    WindowsCopy& operator=(const WindowsCopy&) = delete;
    std::string path(const std::string& name) const { return folder + "/" + name; }
};

// Makes the prefix and starts its server on first use; false (and a failed
// test) when the prefix cannot be made.
bool wine_prefix_ready();

// The environment every Windows program of this test program runs with
// (WINEPREFIX, WINEDEBUG), the prefix made first.
std::vector<std::pair<std::string, std::string>> wine_environment();

// The Windows path (drive Z:) of an absolute Unix path.
std::string windows_path(const std::string& unix_path);

// Starts the Windows program at exe (a Unix path) with args through wine;
// env entries are added to wine_environment().
ChildProcess start_windows_program(const std::string& exe, const std::vector<std::string>& args,
                                   const std::vector<std::pair<std::string, std::string>>& env,
                                   const std::string& working_dir = "/");
