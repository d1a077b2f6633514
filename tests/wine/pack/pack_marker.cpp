// Prints where a marker search from the first byte of a file finds the
// pack's start marker (0: not found), with the extractor's own search on
// real files: pack_marker PATH
#include "client/pack/PackLayout.h"
#include "client/pack/PackWriter.h"
#include "win32/platform/Win32FileSystem.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    win32::Win32FileSystem files;
    std::printf("%d\n", static_cast<int>(pack::SPackC_FindPackStart(files, argv[1], 1, pack::Pack_StartMarker())));
    return 0;
}
