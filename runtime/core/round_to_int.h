// Rounding of floating values to the runtime's signed 32-bit integers: the
// one programs use too, so drawing and the script's stores round alike.
#pragma once

#include <vazizuvo/numbers.h>
