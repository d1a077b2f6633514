// The uninstaller's only window. Its load event is the whole program: find
// Uninstall.dat beside the program, show the window, read the log, ask once,
// remove what it records, wait, report. The window cannot be closed
// meanwhile.
#pragma once

#include "shared/installfile/InstallFile.h"
#include "shared/installfile/InstallScript.h"
#include "shared/platform/Forms.h"
#include "shared/platform/Platform.h"
#include "uninstaller/Removal.h"
#include "uninstaller/UninstallExitCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace uninstaller {

class Mfrm : public platform::FormEvents {
public:
    Mfrm(platform::Form& form, platform::Machine& machine) : form_(form), machine_(machine) {}

    // ---- state of the run
    UninstallDirectories Directories;
    shared::InstallScript Script;
    bool AllFilesRemoved = true;
    // The removal steps ran (the user confirmed); with AllFilesRemoved, the
    // removal was complete and the uninstaller's own files may go too.
    bool Removed = false;
    // Set before the run when the uninstaller's own files cannot go after
    // it (no copy of the program could be made to delete them, or the copy
    // does not trust the program it was told of): this program file and the
    // install log then stay whatever the log records, and the removal ends
    // as not complete, so that it can be run again to finish.
    std::string KeptProgram;
    // The files the run leaves in place for that reason (none when
    // KeptProgram is empty).
    std::vector<std::string> Uninstall_KeptFiles() const;

    // Runs everything; the program ends when it returns, with the code.
    UninstallExitCode Form_Load();
    // The run's steps, also for a run without a window:
    // the directories, and whether a plain file Uninstall.dat is beside the program;
    bool Uninstall_FindLog();
    // the application's words for the uninstaller's texts, when its setup
    // carried them (texts::kUninstallTextsFile beside the program; called by
    // Uninstall_FindLog);
    void Uninstall_LoadTexts();
    // the message for a missing log;
    void Uninstall_ReportMissingLog();
    // reading the log (its own messages shown by the reader);
    shared::InstallFileStatus Uninstall_ReadLog();
    // the removal steps in their order, which set AllFilesRemoved.
    void Uninstall_RemoveAll();
    // Every request to close the window is refused (Cancel set non-zero).
    void Form_Unload(std::int16_t& Cancel);

    // ---- platform::FormEvents
    bool closeRequested() override;

private:
    platform::Form& form_;
    platform::Machine& machine_;
};

} // namespace uninstaller
