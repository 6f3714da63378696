// The statement protocol's state on the runtime's side: the ReturnStack
// behind call_subroutine and return_from_subroutine, and its reset before a
// script starts. What a script calls is vazizuvo/statements.h (served by
// statement_ends.cpp and return_stack.cpp).
//
// Threads: program thread only.
#pragma once

#include <vazizuvo/statements.h>

#include "runtime/core/errors.h"
#include "runtime/core/text_string.h"

#include <cstdint>

struct ReturnStack {
    uint32_t* return_points = nullptr;  // oldest first
    uint32_t return_count = 0;
    int32_t return_capacity = 0;

    void reset();  // empty, with room for 16384 entries
};

extern ReturnStack return_stack;

// Resets the ReturnStack and the temporary strings before the script starts.
void reset_script_support();
