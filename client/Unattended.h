// The setup program without a window (/S): the wizard's own steps, called in
// the order its pages and buttons call them, with the answers a user who
// changes nothing would give, and no question asked: whatever would need
// one ends the run with its exit code. Every message goes to the log.
#pragma once

#include "client/Mfrm.h"
#include "client/SetupExitCode.h"
#include "client/compression/Compression.h"
#include "shared/unattended/ActionLog.h"
#include "shared/unattended/CommandLine.h"

#include <string>

namespace client {

// Runs the installation with the wizard: start-up checks, the target folder
// (the command line's or the one page 3 proposes, created without asking),
// the install run into it (a too small drive ends the run), the Start-menu
// folder, shortcuts and install log that page 5 proposes; the installed
// program is not started. `boxes` are the wizard's message boxes, answering
// on their own. Logs each step and the result.
SetupExitCode Setup_RunUnattended(Mfrm& wizard, platform::Machine& machine, pack::GFSPackmod& packmod,
                                  compression::Decompressor& decompressor, shared::ActionLog& log,
                                  shared::LoggedMessageBoxes& boxes);

// The whole program for a command line with /S: opens the log it names,
// builds the wizard on no window over `machine` and runs it. A command line
// that is not valid, or a log that cannot be created, ends it at once with
// BadCommandLine.
SetupExitCode Setup_MainUnattended(platform::Machine& machine, platform::CodecLibrary* codecLibrary,
                                   const shared::CommandLine& commandLine);

// The message box text for a command line that is not valid.
std::string Setup_UsageText(const std::string& error);

} // namespace client
