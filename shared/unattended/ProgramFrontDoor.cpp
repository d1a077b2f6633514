#include "shared/unattended/ProgramFrontDoor.h"

#include "shared/base/PathText.h"
#include "shared/unattended/ProgramFrontDoorMessages.h"

namespace shared {

ProgramFrontDoor::ProgramFrontDoor(platform::Machine& machine, const ProgramDoor& door, const std::string& arguments)
    : ProgramFrontDoor(machine, door, CommandLine_Parse(arguments, door.acceptsTargetDir)) {}

ProgramFrontDoor::ProgramFrontDoor(platform::Machine& machine, const ProgramDoor& door, CommandLine commandLine)
    : machine_(machine), door_(door), commandLine_(std::move(commandLine)),
      boxes_(log_, commandLine_.silent ? nullptr : &machine.messages) {
    // A relative log name is the caller's: taken from the folder the program
    // was started in, wherever the program works.
    if (commandLine_.logPath)
        commandLine_.logPath = fullPathIn(*commandLine_.logPath, machine_.processes.currentDirectory());
}

std::optional<int> ProgramFrontDoor::open(const StartCheck& check) {
    const auto enter = [this] { logged_.emplace(machine_, log_, boxes_, door_.logsRemovals); };
    if (windowless()) {
        // The log's own path is the caller's to choose: it is written where
        // the command line says.
        if (commandLine_.logPath && !log_.open(machine_.files, *commandLine_.logPath))
            return kBadCommandLineExitCode;
        if (!commandLine_.valid()) {
            log_.write("Error", frontdoor_messages::commandLineError(commandLine_.error));
            return close(kBadCommandLineExitCode);
        }
        enter();
        if (check)
            if (const auto code = check(logged_->machine())) return close(*code);
        return std::nullopt;
    }

    if (!commandLine_.valid()) {
        machine_.messages.show(frontdoor_messages::usage(commandLine_.error, door_.name, door_.switches),
                               platform::MessageButtons::Ok, platform::MessageIcon::Exclamation, door_.name);
        return kBadCommandLineExitCode;
    }
    // Refused before any window or file is made.
    if (check)
        if (const auto code = check(machine_)) return *code;
    if (commandLine_.logPath && !log_.open(machine_.files, *commandLine_.logPath)) {
        machine_.messages.show(frontdoor_messages::logNotCreated(*commandLine_.logPath), platform::MessageButtons::Ok,
                               platform::MessageIcon::Exclamation, door_.name);
        return kBadCommandLineExitCode;
    }
    enter();
    return std::nullopt;
}

platform::Machine& ProgramFrontDoor::machine() {
    // With the window and no log the machine is the program's own.
    if (!logged_ || (!windowless() && !log_.isOpen())) return machine_;
    return logged_->machine();
}

int ProgramFrontDoor::close(int code) {
    log_.writeResult(code, door_.resultWords(code));
    return code;
}

} // namespace shared
