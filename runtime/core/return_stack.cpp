/*
 * Keeps subroutine return points in a growable heap array. call_subroutine pushes a point and
 * doubles the array once it is full; return_from_subroutine pops a point and checks it.
 * reset_script_support empties this stack and the temporary strings before a script starts.
 */
#include "runtime/core/script_support.h"

#include <cstdlib>

ReturnStack return_stack;

void ReturnStack::reset()
{
    // Freeing a null pointer does nothing, so the first reset needs no special case.
    std::free(return_points);
    return_capacity = 16384;
    return_points = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * 16384));
    return_count = 0;
    if (return_points == nullptr)
        raise_error(256);
}

void call_subroutine(uint32_t return_point)
{
    ReturnStack& stack = return_stack;
    stack.return_points[stack.return_count] = return_point;
    ++stack.return_count;
    // Grows as soon as the array fills, so the next push always has a free slot; for example,
    // 16384 entries become 32768.
    if (stack.return_count >= static_cast<uint32_t>(stack.return_capacity)) {
        if (stack.return_capacity < 0 || stack.return_capacity > INT32_MAX / 2)
            raise_error(256);
        int32_t capacity = stack.return_capacity * 2;
        void* grown = std::realloc(stack.return_points, static_cast<size_t>(capacity) * 4);
        if (grown == nullptr)
            raise_error(256);
        stack.return_points = static_cast<uint32_t*>(grown);
        stack.return_capacity = capacity;
    }
}

uint32_t return_from_subroutine(uint32_t highest_point)
{
    ReturnStack& stack = return_stack;
    if (stack.return_count == 0) {
        raise_error(3);
        return 0;
    }
    --stack.return_count;
    uint32_t point = stack.return_points[stack.return_count];
    // 0 and any point above highest_point are not valid return points, and raise error 3 just as
    // an empty stack does.
    if (point == 0 || point > highest_point) {
        raise_error(3);
        return 0;
    }
    return point;
}

void reset_script_support()
{
    return_stack.reset();
    temporary_strings.reset();
}
