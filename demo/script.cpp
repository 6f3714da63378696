// The demo script, statement by statement with its fixed line numbers.
#include "demo/script.h"

#include "runtime/core/script_support.h"

ScriptVariables script_vars;

void run_demo_script()
{
    script_vars = ScriptVariables{};
    // FIXME: the statements arrive with the drawing, text and sound operations.
}
