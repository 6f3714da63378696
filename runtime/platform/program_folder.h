// Cutting a program file's path down to its folder. Both '\' and '/' separate
// folders and a drive colon ends a drive prefix, so that paths of either
// platform cut the same way.
#pragma once

#include <string>

// Scans from the last character backwards for the first '\', '/' or ':'. At a
// slash the text is cut just before it; at a colon just after it, keeping the
// colon; without any of the three the text stays whole.
std::string program_folder(const std::string& program_path);
