// Everything a program calls: include this, or the one header of the
// subsystem it uses. The operations follow the statement protocol
// (statements.h) and are called from the program thread, the script's own.
#pragma once

#include <vazizuvo/display.h>
#include <vazizuvo/image.h>
#include <vazizuvo/keyboard.h>
#include <vazizuvo/numbers.h>
#include <vazizuvo/program.h>
#include <vazizuvo/sound.h>
#include <vazizuvo/statements.h>
#include <vazizuvo/strings.h>
#include <vazizuvo/text.h>
#include <vazizuvo/waits.h>
