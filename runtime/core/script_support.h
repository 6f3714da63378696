// What a script needs to follow the statement protocol: the check after each
// statement, conditionals and jump targets, and subroutine calls through the
// ReturnStack.
//
// Threads: program thread only.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/text_string.h"

#include <cstdint>

// Ends a statement: releases its temporary strings, then runs the check with
// its line number if an event is pending.
inline void end_statement(uint32_t line)
{
    release_temporaries();
    if (core.event_pending.load() != 0)
        check_statement(line);
}

// A line that control jumps to checks on arrival.
inline void arrive_at(uint32_t line)
{
    if (core.event_pending.load() != 0)
        check_statement(line);
}

// A one-line conditional: the branch is taken when the condition holds or an
// error is pending (so the error is reported with the conditional's line
// before the branch runs). The condition's temporaries are released first.
inline bool take_branch(bool condition, uint32_t line)
{
    release_temporaries();
    if (!condition && core.pending_error.load() == 0)
        return false;
    if (core.event_pending.load() != 0)
        check_statement(line);
    return true;
}

struct ReturnStack {
    uint32_t* return_points = nullptr;  // oldest first
    uint32_t return_count = 0;
    int32_t return_capacity = 0;

    void reset();  // empty, with room for 16384 entries
};

extern ReturnStack return_stack;

// Pushes the return point of a subroutine call, growing the stack when full
// (ErrorCode 256 when it cannot grow).
void call_subroutine(uint32_t return_point);

// Pops the return point of a return; raises ErrorCode 3 and gives 0 when the
// stack is empty or the point is above highest_point.
uint32_t return_from_subroutine(uint32_t highest_point);

// Resets the ReturnStack and the temporary strings before the script starts.
void reset_script_support();
