// The statement protocol a program follows: after each statement it calls
// end_statement with the statement's line number, a line that control jumps
// to calls arrive_at, a one-line conditional asks take_branch. There the
// runtime holds a paused program, stops one that is ending and reports an
// error raised during the statement in a dialog that names the line
// ("Continue?": Yes goes on with the next statement, No ends the program).
// Operations never throw: one that fails raises an ErrorCode and returns,
// and every later operation of the statement does nothing.
//
// Threads: the program thread only, the script's own.
#pragma once

#include <cstdint>

using ErrorCode = int32_t;

// The script: every statement of the program, run on the program thread.
using ScriptFunction = void (*)();

// Records code as the statement's error unless one is already pending. Fatal
// codes show their message box and end the process with code 0.
void raise_error(ErrorCode code);

// True while the current statement has an error pending.
bool error_pending();

// Ends a statement: releases its temporary strings, then runs the check with
// its line number if the runtime asked for one.
void end_statement(uint32_t line);

// A line that control jumps to checks on arrival.
void arrive_at(uint32_t line);

// A one-line conditional: the branch is taken when the condition holds or an
// error is pending (so the error is reported with the conditional's line
// before the branch runs). The condition's temporaries are released first.
bool take_branch(bool condition, uint32_t line);

// Pushes the return point of a subroutine call (ErrorCode 256 when the stack
// cannot grow).
void call_subroutine(uint32_t return_point);

// Pops the return point of a return; raises ErrorCode 3 and gives 0 when the
// stack is empty or the point is above highest_point.
uint32_t return_from_subroutine(uint32_t highest_point);
