#include "uninstaller/Unattended.h"

#include "shared/unattended/LoggingMachine.h"
#include "shared/unattended/Windowless.h"
#include "uninstaller/MfrmLayout.h"

namespace uninstaller {

namespace {

UninstallExitCode finish(shared::ActionLog& log, UninstallExitCode code) {
    log.writeResult(static_cast<int>(code), UninstallExitCode_Text(code));
    return code;
}

} // namespace

UninstallExitCode Uninstall_RunUnattended(Mfrm& mfrm, shared::ActionLog& log) {
    log.setStep("start-up");
    if (!mfrm.Uninstall_FindLog()) {
        mfrm.Uninstall_ReportMissingLog();
        return finish(log, UninstallExitCode::LogNotFound);
    }
    log.write("Install log", mfrm.Directories.LogPath);
    const shared::InstallFileStatus read = mfrm.Uninstall_ReadLog();
    // Without the question a log that is no install log must not lead to a
    // removal over whatever could be read of it.
    if (read == shared::InstallFileStatus::NotFound || read == shared::InstallFileStatus::NotAnInstallFile)
        return finish(log, UninstallExitCode::LogNotFound);
    log.write("Application", mfrm.Script.Application.ApplicationName);

    log.setStep("removal");
    mfrm.Uninstall_RemoveAll();
    return finish(log, mfrm.AllFilesRemoved ? UninstallExitCode::Removed : UninstallExitCode::NotAllRemoved);
}

UninstallExitCode Uninstall_MainUnattended(platform::Machine& machine, const shared::CommandLine& commandLine,
                                           const std::function<void(const Mfrm&)>& afterRun) {
    shared::ActionLog log;
    // The log's own path is the caller's to choose.
    if (commandLine.logPath && !log.open(machine.files, *commandLine.logPath))
        return UninstallExitCode::BadCommandLine;
    if (!commandLine.valid()) {
        log.write("Error", "command line: " + commandLine.error);
        return finish(log, UninstallExitCode::BadCommandLine);
    }
    shared::LoggedMessageBoxes boxes(log, nullptr);
    shared::LoggingMachine logged(machine, log, boxes, true);
    shared::WindowlessForm form(MfrmLayout());
    Mfrm mfrm(form, logged.machine());
    const UninstallExitCode code = Uninstall_RunUnattended(mfrm, log);
    if (afterRun) afterRun(mfrm);
    return code;
}

std::string Uninstall_UsageText(const std::string& error) {
    return "Sorry, the command line is not understood: " + error + "\r\n\r\n" +
           "Uninstall takes these switches:\r\n"
           "/S\tremove without any window or question\r\n"
           "/LOG=file\twrite what Uninstall does to a text file";
}

} // namespace uninstaller
