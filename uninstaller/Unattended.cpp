#include "uninstaller/Unattended.h"

#include "shared/unattended/Windowless.h"
#include "uninstaller/MfrmLayout.h"
#include "uninstaller/Removal.h"

namespace uninstaller {

UninstallExitCode Uninstall_RunUnattended(Mfrm& mfrm, shared::ActionLog& log) {
    log.setStep("start-up");
    if (!mfrm.Uninstall_FindLog()) {
        mfrm.Uninstall_ReportMissingLog();
        return UninstallExitCode::LogNotFound;
    }
    log.write("Install log", mfrm.Directories.LogPath);
    const shared::InstallFileStatus read = mfrm.Uninstall_ReadLog();
    // Without the question a log that is no install log must not lead to a
    // removal over whatever could be read of it.
    if (read == shared::InstallFileStatus::NotFound || read == shared::InstallFileStatus::NotAnInstallFile)
        return UninstallExitCode::LogNotFound;
    log.write("Application", mfrm.Script.Application.ApplicationName);

    log.setStep("removal");
    mfrm.Uninstall_RemoveAll();
    Uninstall_LogKeptFiles(mfrm, log);
    return mfrm.AllFilesRemoved ? UninstallExitCode::Removed : UninstallExitCode::NotAllRemoved;
}

void Uninstall_LogKeptFiles(const Mfrm& mfrm, shared::ActionLog& log) {
    if (!mfrm.Removed) return;
    for (const std::string& path : mfrm.Uninstall_KeptFiles()) log.write("Kept", path);
}

shared::ProgramDoor Uninstall_ProgramDoor() {
    return {"Uninstall", false,
            "/S\tremove without any window or question\r\n"
            "/LOG=file\twrite what Uninstall does to a text file",
            true, [](int code) { return UninstallExitCode_Text(static_cast<UninstallExitCode>(code)); }};
}

UninstallExitCode Uninstall_MainUnattended(shared::ProgramFrontDoor& door,
                                           const std::function<void(const Mfrm&)>& afterRun,
                                           const std::string& keptProgram) {
    if (const auto code = door.open()) return static_cast<UninstallExitCode>(*code);
    shared::WindowlessForm form(MfrmLayout());
    Mfrm mfrm(form, door.machine());
    mfrm.KeptProgram = keptProgram;
    const UninstallExitCode code = Uninstall_RunUnattended(mfrm, door.log());
    door.close(static_cast<int>(code));
    if (afterRun) afterRun(mfrm);
    return code;
}

UninstallExitCode Uninstall_MainUnattended(platform::Machine& machine, const shared::CommandLine& commandLine,
                                           const std::function<void(const Mfrm&)>& afterRun,
                                           const std::string& keptProgram) {
    shared::ProgramFrontDoor door(machine, Uninstall_ProgramDoor(), commandLine);
    return Uninstall_MainUnattended(door, afterRun, keptProgram);
}

} // namespace uninstaller
