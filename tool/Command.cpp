/*
 * Keeps the registered subcommands and dispatches a command line to one of them through CLI11.
 * RunTool declares one subcommand per registered command, bound either by the command's own setup
 * or by one positional per word of its arguments text, parses, finds the subcommand that was
 * parsed and runs its action or its run function. Help, version and parse errors are settled here,
 * with exit codes 0 or 2, before any command runs.
 */
#include "tool/Command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <deque>
#include <exception>
#include <ostream>
#include <sstream>

namespace tool {

namespace {

// A function-local static, so RegisterCommand objects in other files find it constructed whatever
// the order of static initialisation.
std::vector<Command>& registry() {
    static std::vector<Command> commands;  // filled during static initialisation
    return commands;
}

const Command* find(std::string_view name) {
    for (const auto& c : registry())
        if (c.name == name) return &c;
    return nullptr;
}

constexpr std::string_view kExitCodes = "exit codes: 0 done, 1 failure (a message says why), 2 wrong usage";

std::string commandList() {
    std::ostringstream os;
    os << "usage: setupmaker COMMAND ARGUMENTS...\n"
          "       setupmaker COMMAND --help   (what COMMAND does, its arguments and an example)\n"
          "       setupmaker --version\n\ncommands:\n";
    for (const auto& c : Commands()) os << "  " << c.name << ' ' << c.arguments << "\n      " << c.summary << '\n';
    os << '\n' << kExitCodes << '\n';
    return os.str();
}

// One subcommand as declared on the parser, with what its parse fills in.
struct Declared {
    const Command* command = nullptr;
    CLI::App* app = nullptr;
    // A deque, because add_option keeps a pointer to the string it fills, and adding at the end of
    // a deque never moves earlier elements.
    std::deque<std::string> values;  // positional arguments, by word of `arguments`
    std::vector<CLI::Option*> options;
    CommandAction action;

    // options and values run in step by index; only options given count, so with arguments "IN
    // [OUT]" and one value the result is just {IN}, not {IN, ""}.
    std::vector<std::string> givenArguments() const {
        std::vector<std::string> given;
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i]->count() > 0) given.push_back(values[i]);
        return given;
    }
};

void declarePositionals(Declared& d) {
    std::istringstream words{std::string(d.command->arguments)};
    std::string word;
    while (words >> word) {
        // [OUT] becomes the optional OUT; a word of two characters or fewer is always required.
        const bool optional = word.size() > 2 && word.front() == '[' && word.back() == ']';
        const std::string name = optional ? word.substr(1, word.size() - 2) : word;
        d.values.emplace_back();
        // A name without a leading dash is a positional to CLI11, filled in declaration order.
        CLI::Option* option = d.app->add_option(name, d.values.back());
        if (!optional) option->required();
        d.options.push_back(option);
    }
}

int usageOf(Context& context, const Command& command, const std::string& problem) {
    ReportFailure(context, command.name, problem);
    UsageError(context, command.name);
    context.err << "(setupmaker " << command.name << " --help shows more)\n";
    return kExitUsage;
}

} // namespace

RegisterCommand::RegisterCommand(const Command& command) { registry().push_back(command); }

std::vector<Command> Commands() {
    // Sorts a copy: registry() keeps registration order, which RunTool uses for the subcommands.
    auto commands = registry();
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return commands;
}

int UsageError(Context& context, std::string_view name) {
    if (auto c = find(name))
        context.err << "usage: setupmaker " << c->name << ' ' << c->arguments << '\n';
    return kExitUsage;
}

int ReportFailure(Context& context, std::string_view command, std::string_view message) {
    context.err << "setupmaker " << command << ": " << message << '\n';
    return kExitFailure;
}

int RunTool(Context& context, const std::vector<std::string>& args) {
    if (args.empty()) {
        context.err << commandList();
        return kExitUsage;
    }
    if (args.size() == 1 && args[0] == "help") {
        context.out << commandList();
        return kExitOk;
    }

    CLI::App app("makes and examines installations", "setupmaker");
    app.set_version_flag("--version", "setupmaker " + std::string(kToolVersion));
    app.require_subcommand(1, 1);
    // A deque so each Declared keeps its address: its values are bound to options and chosen
    // points into it.
    std::deque<Declared> declared;
    for (const auto& command : registry()) {
        Declared& d = declared.emplace_back();
        d.command = &command;
        d.app = app.add_subcommand(std::string(command.name), std::string(command.summary));
        std::string footer;
        if (!command.example.empty()) footer = "example:\n  " + std::string(command.example) + "\n\n";
        d.app->footer(footer + std::string(kExitCodes));
        if (command.setup)
            d.action = command.setup(*d.app);
        else
            declarePositionals(d);
    }
    // Set after the subcommands were added, so that they keep the standard help.
    app.formatter_fn([](const CLI::App*, std::string, CLI::AppFormatMode) { return commandList(); });

    const Declared* chosen = nullptr;
    try {
        // CLI11 takes the words in reverse order and pops them from the back.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive as ParseErrors carrying the Success code; app.exit prints
        // them.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, context.out, context.err);  // --help, --version
            return kExitOk;
        }
        // A parsed subcommand means the error lies in that command's own arguments.
        for (const auto& d : declared)
            if (d.app->parsed()) return usageOf(context, *d.command, e.what());
        if (args[0].empty() || args[0][0] != '-') {
            context.err << "setupmaker: unknown command '" << args[0] << "' (setupmaker --help lists them)\n";
            return kExitUsage;
        }
        context.err << "setupmaker: unknown option '" << args[0] << "' (setupmaker --help lists the commands)\n";
        return kExitUsage;
    }
    for (const auto& d : declared)
        if (d.app->parsed()) chosen = &d;
    if (!chosen) {
        context.err << commandList();
        return kExitUsage;
    }

    const Command& command = *chosen->command;
    try {
        // Commands with a setup run its action; the others get only the positional values actually
        // given.
        return chosen->action ? chosen->action(context) : command.run(context, chosen->givenArguments());
    } catch (const std::exception& e) {
        // A last guard: a command is meant to report its own errors.
        context.err << "setupmaker " << command.name << ": " << e.what() << '\n';
        return kExitFailure;
    }
}

} // namespace tool
