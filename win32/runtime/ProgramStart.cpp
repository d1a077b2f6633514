// Where the programs we ship start: in place of the C runtime's start-up
// code, which brings what they do not use (the command line split into
// arguments, wildcard expansion, runtime relocations, a handler for
// floating-point faults, TLS callbacks, start-up locks for threads) with
// some 8 KB of code, data and imports. The C library (msvcrt.dll) sets
// itself up when it is loaded; here only the static constructors run, then
// the program, and the C library's exit ends it (the functions registered
// with atexit, the static destructors among them, run there).
// The link takes this as its entry point with no start files
// (cmake/ShippedPrograms.cmake).
#include <windows.h>

#include <cstdlib>

extern "C" void __main(); // the static constructors (the compiler's support library)

// The linker's list of runtime relocations (data imported from DLLs without
// the import's pointer): the start-up code applied them; the programs have
// none, and one that got some ends at once rather than run with them unset.
extern "C" const char __RUNTIME_PSEUDO_RELOC_LIST__[];
extern "C" const char __RUNTIME_PSEUDO_RELOC_LIST_END__[];

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int);

extern "C" [[noreturn]] void ProgramStart() {
    if (__RUNTIME_PSEUDO_RELOC_LIST__ != __RUNTIME_PSEUDO_RELOC_LIST_END__) std::abort();
    __main();
    // The programs read their command line themselves (GetCommandLineW) and
    // show their windows as their forms say: the start-up code's argument
    // tail and show command are not taken.
    std::exit(wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT));
}
