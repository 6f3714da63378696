// The program's side of the statement protocol: what runs between its
// statements. Out of line so that programs see the calls and not the control
// flags they read.
#include "runtime/core/errors.h"
#include "runtime/core/text_string.h"

bool error_pending()
{
    return core.pending_error.load(std::memory_order_relaxed) != 0;
}

void end_statement(uint32_t line)
{
    release_temporaries();
    if (core.event_pending.load() != 0)
        check_statement(line);
}

void arrive_at(uint32_t line)
{
    if (core.event_pending.load() != 0)
        check_statement(line);
}

bool take_branch(bool condition, uint32_t line)
{
    release_temporaries();
    if (!condition && core.pending_error.load() == 0)
        return false;
    if (core.event_pending.load() != 0)
        check_statement(line);
    return true;
}
