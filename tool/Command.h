// Subcommands of setupmaker.
//
// To add one, put a file into tool/commands/ (CMake picks up every .cpp there)
// and register the command at namespace scope in it:
//
//     namespace {
//     int run(tool::Context& context, const std::vector<std::string>& args) { ... }
//     const tool::RegisterCommand registration{{"pack-build", "DIR OUT", "builds a pack", &run}};
//     }
//
// A command that needs another library of the core links it from a file
// tool/commands/<name>.cmake: target_link_libraries(tool_commands PUBLIC lib).
// `args` holds the arguments after the command name. Report errors with a
// clear line on context.err and return kExitFailure (kExitUsage for wrong
// arguments); never throw out of run(). Routines of the core that show
// messages print them to stderr through the tool's machine (ConsoleMessages).
#pragma once

#include "shared/platform/Platform.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Context {
    platform::Machine& machine;
    std::ostream& out;
    std::ostream& err;
};

using CommandMain = int (*)(Context& context, const std::vector<std::string>& args);

struct Command {
    std::string_view name;
    std::string_view arguments;  // for the usage line, e.g. "FILE OUT"
    std::string_view summary;
    CommandMain run;
};

struct RegisterCommand {
    explicit RegisterCommand(const Command& command);
};

// Every registered command, sorted by name.
std::vector<Command> Commands();

// Prints "usage: setupmaker NAME ARGUMENTS" for `name` to context.err and
// returns kExitUsage.
int UsageError(Context& context, std::string_view name);

// Runs the command named by args[0] with the rest; prints the list of
// commands for no arguments, "-h", "--help" or "help".
int RunTool(Context& context, const std::vector<std::string>& args);

} // namespace tool
