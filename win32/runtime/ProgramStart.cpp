// Where the programs we ship start: in place of the C runtime's start-up
// code, which brings what they do not use (the command line split into
// arguments, wildcard expansion, runtime relocations, a handler for
// floating-point faults, TLS callbacks, start-up locks for threads) with
// some 8 KB of code, data and imports. The C library (msvcrt.dll) sets
// itself up when it is loaded; here only the static constructors run, then
// the program, and the C library's exit ends it (the functions registered
// with atexit, the static destructors among them, run there).
// The link takes this as its entry point with no start files and without
// importing data from DLLs by name alone (cmake/ShippedPrograms.cmake): such
// imports need runtime relocations, which only the start-up code applies,
// so a program that would need them is not linked.
#include <windows.h>

#include <cstdlib>

extern "C" void __main(); // the static constructors (the compiler's support library)

// The start-up code's atexit registered with the C library's exit list; the
// C library's own atexit is no function the import library links to.
extern "C" int atexit(void (*function)()) {
    return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int);

extern "C" [[noreturn]] void ProgramStart() {
    __main();
    // The programs read their command line themselves (GetCommandLineW) and
    // show their windows as their forms say: the start-up code's argument
    // tail and show command are not taken.
    std::exit(wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT));
}
