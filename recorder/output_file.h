// Files of the recording, made new in the output folder: whatever stood under
// the name before (an earlier recording's file, a symbolic link or a hard link
// to a file elsewhere) is replaced, never written through, so the recorder
// writes nothing outside its folder. Any thread.
#pragma once

#include <cstdio>
#include <string>

// Opens path as a new, empty file for writing; nullptr with errno set when it
// cannot be made.
std::FILE* create_output_file(const std::string& path);

// Makes a new, empty file named like pattern in the same folder, its
// "XXXXXX" replaced by a name no other file has, with the same mode as the
// files create_output_file makes, and closes it; the name, or empty with
// errno set.
std::string create_scratch_file(const std::string& pattern);

// Puts the finished file at from in the place of to, replacing whatever stood
// there (a symbolic link itself, not what it points at); false with errno set.
bool replace_output_file(const std::string& from, const std::string& to);

// "cannot write PATH: REASON", REASON being the system's text for error.
std::string write_failure(const std::string& path, int error);
