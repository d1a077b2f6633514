// The uninstaller without a window (/S): the run's own steps without the
// question, the 2,000 ms wait and the closing message. A file that cannot
// be deleted is skipped (its Retry/Cancel box is answered Cancel) and the
// run ends with NotAllRemoved. Every message goes to the log.
#pragma once

#include "shared/unattended/ActionLog.h"
#include "shared/unattended/CommandLine.h"
#include "uninstaller/Mfrm.h"
#include "uninstaller/UninstallExitCode.h"

#include <functional>
#include <string>

namespace uninstaller {

// Runs the removal with the window's steps; logs each step and the result.
// A log that is missing or not an install log removes nothing.
UninstallExitCode Uninstall_RunUnattended(Mfrm& mfrm, shared::ActionLog& log);

// The whole program for a command line with /S: opens the log it names and
// runs the removal on no window over `machine`. A command line that is not
// valid, or a log that cannot be created, ends it at once with
// BadCommandLine. afterRun, when given, sees the window's state once the
// run is over (the uninstaller's own removal needs it).
UninstallExitCode Uninstall_MainUnattended(platform::Machine& machine, const shared::CommandLine& commandLine,
                                           const std::function<void(const Mfrm&)>& afterRun = nullptr);

// The message box text for a command line that is not valid.
std::string Uninstall_UsageText(const std::string& error);

} // namespace uninstaller
