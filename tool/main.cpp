// setupmaker: the build tool. Subcommands live in tool/commands/.
#include "tool/Command.h"
#include "tool/ToolMachine.h"

#include <iostream>

#ifdef _WIN32
#include "shared/base/TextEncoding.h"

#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The arguments in UTF-8, the tool's texts everywhere. On Windows they come
// from the UTF-16 command line (the narrow one is the ANSI code page, which
// cannot hold every name), and the console is told to show UTF-8.
std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) {
        const std::size_t length = wcslen(wide[i]);
        args.push_back(shared::utf16UnitsToUtf8(wide[i], length).value_or(std::string()));
    }
    if (wide) LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

} // namespace

int main(int argc, char** argv) {
    tool::ToolMachine host(std::cerr);
    auto machine = host.machine();
    tool::Context context{machine, std::cout, std::cerr};
    int rc = tool::RunTool(context, arguments(argc, argv));
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "setupmaker: cannot write the output\n";
        return tool::kExitFailure;
    }
    return rc;
}
