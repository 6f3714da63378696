#include "runtime/core/end_prompt.h"

#include "runtime/core/core_state.h"
#include "runtime/core/lifecycle.h"

// FIXME: the prompt itself arrives with text printing; until then the end
// statement ends the program at once.
void end_program()
{
    core.stop_requested = 1;
    stop_program_thread();
}
