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

#include <cstddef>

// The static constructors and destructors as the linker gathers them: a
// first entry that is no function, then the functions, then a null.
extern "C" void (*__CTOR_LIST__[])();
extern "C" void (*__DTOR_LIST__[])();

// The start-up code's atexit registered with the C library's exit list; the
// C library's own atexit is no function the import library links to.
extern "C" int atexit(void (*function)()) {
    return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int);

namespace {

void runStaticDestructors() {
    for (auto** run = __DTOR_LIST__ + 1; *run; ++run) (*run)();
}

// In place of the support library's __main, which brings its unwind tables
// along, in its order: the constructors from the end of the list back, and
// the destructors' list when the program exits.
void runStaticConstructors() {
    std::size_t count = 0;
    while (__CTOR_LIST__[count + 1]) ++count;
    for (; count > 0; --count) __CTOR_LIST__[count]();
    atexit(runStaticDestructors);
}

} // namespace

extern "C" [[noreturn]] void ProgramStart() {
    runStaticConstructors();
    // The programs read their command line themselves (GetCommandLineW) and
    // show their windows as their forms say: the start-up code's argument
    // tail and show command are not taken.
    std::exit(wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT));
}
