// The uninstaller without a window (/S): the run's own steps without the
// question, the 2,000 ms wait and the closing message. A file that cannot
// be deleted is skipped (its Retry/Cancel box is answered Cancel) and the
// run ends with NotAllRemoved. Every message goes to the log.
#pragma once

#include "shared/unattended/ActionLog.h"
#include "shared/unattended/CommandLine.h"
#include "shared/unattended/ProgramFrontDoor.h"
#include "uninstaller/Mfrm.h"
#include "uninstaller/UninstallExitCode.h"

#include <functional>

namespace uninstaller {

// Runs the removal with the window's steps; logs each step (the front door
// logs the result). A log that is missing or not an install log removes
// nothing.
UninstallExitCode Uninstall_RunUnattended(Mfrm& mfrm, shared::ActionLog& log);

// "Kept: PATH" for each of the uninstaller's own files the run left in
// place (Mfrm::KeptProgram), once the removal ran.
void Uninstall_LogKeptFiles(const Mfrm& mfrm, shared::ActionLog& log);

// The uninstaller's front door: its name, switches and result words.
shared::ProgramDoor Uninstall_ProgramDoor();

// The whole program for a command line with /S, through its front door:
// runs the removal on no window. A command line that is not valid, or a log
// that cannot be created, ends it at once with BadCommandLine. afterRun,
// when given, sees the window's state once the run is over (the
// uninstaller's own removal needs it); keptProgram is the run's
// Mfrm::KeptProgram.
UninstallExitCode Uninstall_MainUnattended(shared::ProgramFrontDoor& door,
                                           const std::function<void(const Mfrm&)>& afterRun = nullptr,
                                           const std::string& keptProgram = {});
// The same over `machine` with a command line of its own.
UninstallExitCode Uninstall_MainUnattended(platform::Machine& machine, const shared::CommandLine& commandLine,
                                           const std::function<void(const Mfrm&)>& afterRun = nullptr,
                                           const std::string& keptProgram = {});

} // namespace uninstaller
