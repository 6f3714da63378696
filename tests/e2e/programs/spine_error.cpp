// A small program on the runtime for the lifecycle tests. With the argument
// "cwd" it reports its current directory and ends; otherwise it raises
// ErrorCode 258 (with "critical": the critical 301) at line 67 and, if the
// user continues, says so and ends.
#include "runtime/core/core_state.h"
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
