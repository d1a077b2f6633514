#include "tool/Command.h"

#include <algorithm>
#include <exception>
#include <ostream>

namespace tool {

namespace {

std::vector<Command>& registry() {
    static std::vector<Command> commands;  // filled during static initialisation
    return commands;
}

const Command* find(std::string_view name) {
    for (const auto& c : registry())
        if (c.name == name) return &c;
    return nullptr;
}

void printCommands(std::ostream& os) {
    os << "usage: setupmaker COMMAND ARGUMENTS...\n\ncommands:\n";
    for (const auto& c : Commands()) os << "  " << c.name << ' ' << c.arguments << "\n      " << c.summary << '\n';
}

} // namespace

RegisterCommand::RegisterCommand(const Command& command) { registry().push_back(command); }

std::vector<Command> Commands() {
    auto commands = registry();
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return commands;
}

int UsageError(Context& context, std::string_view name) {
    if (auto c = find(name))
        context.err << "usage: setupmaker " << c->name << ' ' << c->arguments << '\n';
    return kExitUsage;
}

int RunTool(Context& context, const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        printCommands(args.empty() ? context.err : context.out);
        return args.empty() ? kExitUsage : kExitOk;
    }
    const Command* command = find(args[0]);
    if (!command) {
        context.err << "setupmaker: unknown command '" << args[0] << "' (setupmaker --help lists them)\n";
        return kExitUsage;
    }
    try {
        return command->run(context, std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const std::exception& e) {
        // A last guard: a command is meant to report its own errors.
        context.err << "setupmaker " << command->name << ": " << e.what() << '\n';
        return kExitFailure;
    }
}

} // namespace tool
