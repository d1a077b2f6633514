// make_shell_link FOLDER NAME TARGET: creates a shortcut the way the setup
// program does (our shell-link layer on the Windows machine), for tests that
// build an installed state by hand. FOLDER is relative to the Start-menu
// programs folder, or "..\..\Desktop". Exit code 0 on success.
#include "shared/system/ShellRegistration.h"
#include "win32/platform/Win32Machine.h"

#include <cstdio>

using namespace shared;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_shell_link FOLDER NAME TARGET\n");
        return 2;
    }
    win32::Win32Machine machine;
    if (GFShellRegistration_CreateShellLink(machine.machine(), argv[1], argv[2], argv[3])) return 0;
    std::fprintf(stderr, "make_shell_link: cannot create '%s' in '%s'\n", argv[2], argv[1]);
    return 1;
}
