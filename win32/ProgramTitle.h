// The string resource that holds a program's application title (the name
// its untitled message boxes carry). Each program's .rc file defines it:
//
//     #include "win32/ProgramTitle.h"
//     STRINGTABLE { PROGRAM_TITLE_STRING_ID, "Setup" }
//
// A program without it is titled with its file's base name. Kept a macro so
// that the resource compiler can read this file too.
#pragma once

#define PROGRAM_TITLE_STRING_ID 1
