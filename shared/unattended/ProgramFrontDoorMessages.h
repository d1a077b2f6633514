// Texts of the programs' front door (ProgramFrontDoor.h).
#pragma once

#include <string>

namespace shared::frontdoor_messages {

// The box of a command line that is not understood, with the program's
// switches, one "SWITCH\tWHAT IT DOES" a line.
inline std::string usage(const std::string& error, const std::string& programName, const std::string& switches) {
    return "Sorry, the command line is not understood: " + error + "\r\n\r\n" + programName +
           " takes these switches:\r\n" + switches;
}

// The box of a log file that cannot be created, with the window.
inline std::string logNotCreated(const std::string& path) {
    return "Sorry, the log file '" + path + "' cannot be created.";
}

// The log's line of a command line that is not understood, without a window.
inline std::string commandLineError(const std::string& error) { return "command line: " + error; }

} // namespace shared::frontdoor_messages
