// The LZMA decoder's C interface, without the Windows header its types
// header brings on Windows: the portable core includes no Windows header,
// and the decoder needs none.
#pragma once

#pragma push_macro("_WIN32")
#undef _WIN32
#include "LzmaDec.h"
#pragma pop_macro("_WIN32")

extern "C" {
// Starts a new block of the same stream: the range coder afresh, the
// dictionary and the state kept (both false). Defined in LzmaDec.c, which
// does not declare it in its header.
void LzmaDec_InitDicAndState(CLzmaDec* p, Bool initDic, Bool initState);
}
