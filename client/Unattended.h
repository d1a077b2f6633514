// The setup program without a window (/S): the wizard's own steps, called in
// the order its pages and buttons call them, with the answers a user who
// changes nothing would give, and no question asked: whatever would need
// one ends the run with its exit code. Every message goes to the log.
#pragma once

#include "client/Mfrm.h"
#include "client/SetupExitCode.h"
#include "client/WorkFolder.h"
#include "client/compression/Compression.h"
#include "shared/unattended/ActionLog.h"
#include "shared/unattended/CommandLine.h"
#include "shared/unattended/ProgramFrontDoor.h"

#include <optional>

namespace client {

// Runs the installation with the wizard: start-up checks (a write-protected
// setup folder is not relocated: the wizard works in a private folder), the
// target folder (the command line's or the one page 3 proposes, created
// without asking), the install run into it (a too small drive ends the run),
// the Start-menu folder, shortcuts and install log that page 5 proposes; the
// installed program is not started. `boxes` are the wizard's message boxes,
// answering on their own. Logs each step; the front door logs the result.
SetupExitCode Setup_RunUnattended(Mfrm& wizard, platform::Machine& machine, pack::GFSPackmod& packmod,
                                  compression::Decompressor& decompressor, shared::ActionLog& log,
                                  shared::LoggedMessageBoxes& boxes);

// The setup program's front door: its name, switches and result words.
shared::ProgramDoor Setup_ProgramDoor();
// The setup program's test at its door: a damaged setup file ends it with
// SetupFileDamaged (its box shown, or logged without a window).
std::optional<int> Setup_CheckAtDoor(platform::Machine& machine);

// The whole program for a command line with /S, through its front door
// (over `work`'s machine): builds the wizard on no window and runs it; the
// work folder is cleared at the end. A command line that is not valid, or a
// log that cannot be created, ends it at once with BadCommandLine.
SetupExitCode Setup_MainUnattended(shared::ProgramFrontDoor& door, WorkFolder& work,
                                   platform::CodecLibrary* codecLibrary);
// The same over `machine` with a command line of its own.
SetupExitCode Setup_MainUnattended(platform::Machine& machine, platform::CodecLibrary* codecLibrary,
                                   const shared::CommandLine& commandLine);

} // namespace client
