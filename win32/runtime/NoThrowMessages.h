// The C++ library hands a message to each error it throws from its
// templates ("basic_string::_M_create", "vector::_M_realloc_insert"...), and
// every object that uses a string or a vector carries its own copy of them
// (some 5 KB in a program). The programs never throw: such an error ends
// them at once (win32/runtime/SmallRuntime.cpp), and nobody reads the text.
// Included ahead of every source of a shipped build, after the library's
// configuration has marked the messages with __N: the mark now leaves each
// message empty.
#pragma once

#include <bits/c++config.h>

#undef __N
#define __N(msgid) ("")
