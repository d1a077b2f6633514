// Prints where a marker search finds the pack's start marker (0: not
// found), with the extractor's own search on real files:
//     pack_marker PATH          from the file's first byte
//     pack_marker PATH setup    from where the setup program starts it
//                               (behind the program image)
#include "client/pack/PackLayout.h"
#include "client/pack/PackWriter.h"
#include "win32/platform/Win32FileSystem.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "setup") == 0)) return 2;
    win32::Win32FileSystem files;
    const std::int32_t start = argc == 3 ? pack::Pack_SearchStart(files, argv[1], 1) : 1;
    std::printf("%d\n", static_cast<int>(pack::SPackC_FindPackStart(files, argv[1], start, pack::Pack_StartMarker())));
    return 0;
}
