// The end statements (vazizuvo/program.h): end_program, the "Press any key to
// continue" prompt on the bottom text row, then the end of the program
// through the exit sequence; stop_program, the same end without the prompt.
#pragma once

#include <vazizuvo/program.h>
