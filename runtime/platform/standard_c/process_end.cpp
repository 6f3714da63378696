// What every backend does the same way, with the C runtime alone: the end
// of the process, the error line and the floating-point trap.
#include "runtime/platform/platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

void install_fpe_handler(void (*handler)(int))
{
    std::signal(SIGFPE, handler);
}

// A program of the Windows GUI subsystem started from Explorer has no
// standard error; the write then goes nowhere, which is all it can do.
void write_error_line(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

void exit_process(int code)
{
    // The process ends from a runtime thread while the main thread is still
    // inside the window library's loop; running static destructors and the
    // graphics driver's exit handlers under it crashes. Everything the
    // program writes is closed before this point, so flushing stdio is
    // enough. On Windows _Exit ends in ExitProcess, which stops every other
    // thread (the audio mixer's too) before any library's detach code runs.
    std::fflush(nullptr);
    std::_Exit(code);
}
