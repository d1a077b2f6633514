// The switches both programs take on their command line:
//   /S          run without any window or question
//   /DOWNGRADE  the setup program may install an older version over a
//               newer one without asking
//   /LOG=file   write a plain-text log of what the run does to file (the
//               name may stand in double quotes; a relative one is the
//               caller's, see ProgramFrontDoor.h)
//   /D=folder   the setup program's target folder: everything after "/D="
//               to the end of the line, blanks included, so it comes last;
//               double quotes around it are dropped
// A switch may also stand in double quotes whole, as callers that pass a
// list of arguments write one with blanks: "/D=C:\My Apps\X",
// "/LOG=C:\My Logs\setup.txt"; its value then ends with the quote, so
// such a /D= need not come last.
// Switch names in any letter case. No arguments: the usual windows.
#pragma once

#include <optional>
#include <string>

namespace shared {

struct CommandLine {
    bool silent = false;
    // Setup only (/DOWNGRADE): an older version may replace a newer one.
    bool allowDowngrade = false;
    std::optional<std::string> logPath;
    std::optional<std::string> targetDir;
    // The first thing that was not understood; empty when the line is valid.
    std::string error;

    bool valid() const { return error.empty(); }
};

// Reads the arguments (the command line without the program's name).
// acceptsTargetDir: whether /D= is a switch of this program.
CommandLine CommandLine_Parse(const std::string& arguments, bool acceptsTargetDir);

} // namespace shared
