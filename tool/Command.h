// Subcommands of setupmaker.
//
// To add one, put a file into tool/commands/ (CMake picks up every .cpp there)
// and register the command at namespace scope in it:
//
//     namespace {
//     int run(tool::Context& context, const std::vector<std::string>& args) { ... }
//     const tool::RegisterCommand registration{{"pack-build", "DIR OUT", "builds a pack", &run,
//                                               "setupmaker pack-build files/ app.pak"}};
//     }
//
// The words of `arguments` become the command's positional arguments (a word
// in [brackets] is optional); `args` holds the values given, in order. A
// command with named options declares everything itself on its subcommand
// instead (`setup`, see build.cpp). The argument library checks the command
// line and prints --help; a command sees only a well-formed call.
//
// A command that needs another library of the core links it from a file
// tool/commands/<name>.cmake: target_link_libraries(tool_commands PUBLIC lib).
// Report errors with a clear line on context.err and return kExitFailure
// (kExitUsage for wrong arguments); never throw out of run(). Routines of the
// core that show messages print them to stderr through the tool's machine
// (ConsoleMessages).
#pragma once

#include "shared/platform/Platform.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace tool {

inline constexpr std::string_view kToolVersion = "1.0.0";

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Context {
    platform::Machine& machine;
    std::ostream& out;
    std::ostream& err;
};

using CommandMain = int (*)(Context& context, const std::vector<std::string>& args);
// What runs once the command line has been parsed into the options that a
// CommandSetup bound.
using CommandAction = std::function<int(Context& context)>;
// Declares a command's arguments and options on its subcommand.
using CommandSetup = CommandAction (*)(CLI::App& command);

struct Command {
    std::string_view name;
    std::string_view arguments;  // for the usage line, e.g. "FILE OUT"
    std::string_view summary;
    CommandMain run = nullptr;
    std::string_view example = {};  // one command line, shown by --help
    CommandSetup setup = nullptr;   // instead of run, for commands with options
};

struct RegisterCommand {
    explicit RegisterCommand(const Command& command);
};

// Every registered command, sorted by name.
std::vector<Command> Commands();

// Prints "usage: setupmaker NAME ARGUMENTS" for `name` to context.err and
// returns kExitUsage.
int UsageError(Context& context, std::string_view name);

// Prints "setupmaker COMMAND: MESSAGE" to context.err and returns
// kExitFailure: every command's failures read alike.
int ReportFailure(Context& context, std::string_view command, std::string_view message);

// Parses the command line (without the program name) and runs the command
// it names. No arguments, "-h", "--help" or "help" list the commands;
// "--version" prints the version; "COMMAND --help" describes one command.
int RunTool(Context& context, const std::vector<std::string>& args);

} // namespace tool
