// The error convention: an operation that fails records an ErrorCode with
// raise_error and returns; every later operation of the statement does
// nothing; the statement's check reports it in a dialog naming the line.
//
// Threads: program thread only, except raise_error(11) from the
// floating-point exception handler.
#pragma once

#include <vazizuvo/statements.h>

#include "runtime/core/core_state.h"

#include <cstdint>

// Runs after a statement while event_pending is set: holds the program while
// paused, stops it when the process is ending, reports a pending error.
void check_statement(uint32_t line);

// Shows the error dialog for pending_error at line. May not return.
void report_error(uint32_t line);

// Runs armed key, device and timer traps; nothing arms one in this system.
void dispatch_event_traps();

// The text the error dialog shows for code.
const char* error_text(ErrorCode code);

