// A small program on the runtime for the lifecycle tests. With the argument
// "cwd" it reports its current directory and ends; with "locks", the
// keyboard status byte at the first key typed; otherwise it raises
// ErrorCode 258 (with "critical": the critical 301) at line 67 and, if the
// user continues, says so and ends.
#include "runtime/core/core_state.h"
#include "runtime/core/low_memory.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/program/lifecycle.h"
#include "runtime/core/script_support.h"
#include "runtime/platform/platform.h"

#include <unistd.h>

#include <cstdio>

namespace {

void script()
{
    if (core.command_line == "cwd") {
        char folder[4096];
        if (getcwd(folder, sizeof folder))
            std::fprintf(stderr, "cwd=%s\n", folder);
        std::fflush(stderr);
        core.stop_requested = 1;
        stop_program_thread();
    }
    if (core.command_line == "locks") {
        // The status as the user's first key finds it, the lock keys untouched.
        std::fprintf(stderr, "waiting for a key\n");
        std::fflush(stderr);
        for (int waited = 0; waited < 30000 && read_key()->length == 0; waited += 10)
            sleep_ms(10);
        std::fprintf(stderr, "keyboard status %02x\n", low_memory_load(0x417));
        std::fflush(stderr);
        core.stop_requested = 1;
        stop_program_thread();
    }
    std::fprintf(stderr, "started at %d ms\n", static_cast<int>(clock_ms()));
    raise_error(core.command_line == "critical" ? 301 : 258);
    end_statement(67);
    std::fprintf(stderr, "continued\n");
    std::fflush(stderr);
    core.stop_requested = 1;
    stop_program_thread();
}

}  // namespace

int main(int argc, char** argv)
{
    run_program(argc, argv, script);
}
