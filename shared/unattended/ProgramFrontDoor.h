// The door both programs start through: it reads their switches, opens the
// log a command line names (or says why it cannot), picks the window or none,
// and writes the log's last line with the program's exit code:
//
//   with /S       the log is opened first; one that cannot be created ends
//                 the program with exit code 1 and nothing else; a command
//                 line not understood is logged ("Error: command line: ...")
//                 and ends it with 1; no box is ever shown, each is answered
//                 the safe way (OK, No, Cancel) and logged;
//   with the window  a command line not understood is shown in a box that
//                 lists the program's switches (1); a log that cannot be
//                 created is shown in a box (1); with a log, the boxes are
//                 shown as usual and logged.
//
// A relative log name is taken from the folder the program was started in
// (Processes::currentDirectory), so the log lies where its caller looks.
//
// The program's own test before anything is done (the setup's check of its
// file) runs at the door too: with /S after the command line, its boxes
// logged; with the window before the log is opened.
#pragma once

#include "shared/platform/Platform.h"
#include "shared/unattended/ActionLog.h"
#include "shared/unattended/CommandLine.h"
#include "shared/unattended/LoggingMachine.h"

#include <optional>
#include <string>

namespace shared {

// What sets one program's door apart.
struct ProgramDoor {
    const char* name;        // "Setup", "Uninstall": the title of the door's boxes
    bool acceptsTargetDir;   // whether /D= is one of the program's switches
    const char* switches;    // the usage box's list: "SWITCH\tWHAT IT DOES" lines joined by CR LF
    bool logsRemovals;       // the log records what the program removes (LoggingMachine)
    // The words of the log's result line for an exit code.
    const char* (*resultWords)(int code);
};

// The exit code of a command line not understood or a log that cannot be
// created, the same for both programs.
inline constexpr int kBadCommandLineExitCode = 1;

class ProgramFrontDoor {
public:
    // The program's arguments as one text (the command line without the
    // program's name).
    ProgramFrontDoor(platform::Machine& machine, const ProgramDoor& door, const std::string& arguments);
    ProgramFrontDoor(platform::Machine& machine, const ProgramDoor& door, CommandLine commandLine);
    ProgramFrontDoor(const ProgramFrontDoor&) = delete;
    ProgramFrontDoor& operator=(const ProgramFrontDoor&) = delete;

    const CommandLine& commandLine() const { return commandLine_; }
    // /S: the program runs without any window.
    bool windowless() const { return commandLine_.silent; }

    // The program's own test at the door: nothing to go on, or the exit code
    // that ends the program.
    using StartCheck = std::optional<int> (*)(platform::Machine&);
    // Lets the program in: nothing when it goes on, otherwise the exit code
    // it ends with now (the result line logged when a log is open).
    std::optional<int> open(const StartCheck& check = nullptr);

    // Once in: the machine the program runs on, seen through its log when
    // there is one or no window.
    platform::Machine& machine();
    ActionLog& log() { return log_; }
    // The boxes of the run (answering on their own without a window).
    LoggedMessageBoxes& boxes() { return boxes_; }

    // The program's end: the log's last line "Result: CODE WORDS" (nothing
    // when no log is open). Returns the code.
    int close(int code);

private:
    platform::Machine& machine_;
    ProgramDoor door_;
    CommandLine commandLine_;
    ActionLog log_;
    LoggedMessageBoxes boxes_;
    std::optional<LoggingMachine> logged_;
};

} // namespace shared
