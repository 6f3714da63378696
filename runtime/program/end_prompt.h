// The end statement: the "Press any key to continue" prompt on the bottom
// text row, then the end of the program through the exit sequence.
#pragma once

// Program thread only; never returns.
[[noreturn]] void end_program();
