// Recording a program: its script run without a window on a virtual clock,
// every frame it shows and the sound it plays written to files. A program's
// recorder (NAME-record, made by vazizuvo_add_program) is this call in its
// main; it comes with the recorder library (Vazizuvo::recorder), not the
// runtime.
//
// Command line (--help prints it): --frames N or --seconds S, the length;
// --out DIR, the folder (frame-000001.png ..., audio.wav, frames.tsv);
// --key T and --shift T, a key typed or Shift pressed at T seconds;
// --format png, y4m or mp4.
//
// Threads: main's, which becomes the program thread; nothing else runs the
// script, so two recordings with the same options are byte for byte alike.
#pragma once

#include <vazizuvo/statements.h>

// Records script as the command line asks and ends the process; gives 2 for
// a bad command line, 0 after --help, 1 when the recording cannot start.
int record_program(int argc, char** argv, ScriptFunction script);
