/*
 * Cuts a program path down to its folder with one backward scan.
 */
#include "runtime/platform/program_folder.h"

std::string program_folder(const std::string& program_path)
{
    for (size_t i = program_path.size(); i-- > 0;) {
        char c = program_path[i];
        if (c == '\\' || c == '/')
            return program_path.substr(0, i);
        // "C:prog.exe" gives "C:"; "/a/b" gives "/a", and "/b" gives an empty string.
        if (c == ':')
            return program_path.substr(0, i + 1);
    }
    return program_path;
}
