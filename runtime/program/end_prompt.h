// The end statement, end_program (vazizuvo/program.h): the "Press any key to
// continue" prompt on the bottom text row, then the end of the program
// through the exit sequence.
#pragma once

#include <vazizuvo/program.h>
