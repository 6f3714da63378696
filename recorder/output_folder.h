// The output folder: made where missing, and taken by one recording at a
// time. Two recorders writing one folder would each remove and rewrite the
// other's frames and sound, and both would call the mixture a success.
// Single-threaded.
#pragma once

#include <string>

// Makes the folder path and the folders above it where missing; 0, or the
// errno of the step that failed (a file in the way: EEXIST).
int make_folder(const std::string& path);

// Takes the folder at path for this process, with a lock that the system
// lets go of when the process ends, however it ends: the lock is never given
// back before. 0, or EWOULDBLOCK when another process holds it, or the errno
// of the step that failed.
int take_folder(const std::string& path);
