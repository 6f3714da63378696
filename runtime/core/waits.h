// Frame pacing and timed waits on the program thread: programs call them
// (vazizuvo/waits.h); waits.cpp serves them with the statement check between
// short sleeps.
#pragma once

#include <vazizuvo/waits.h>
