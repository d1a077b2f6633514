// The install run behind "Install now": the space check, the extraction of
// the pack carried by the setup program with its progress reports, the
// installation script and its files decompressed in place, the registry
// values, and the move to the shortcuts page.
#include "client/Mfrm.h"

#include "client/MfrmControls.h"
#include "client/MfrmMessages.h"
#include "client/pack/PackLayout.h"
#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"
#include "shared/base/PlainFile.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/installfile/InstallFile.h"
#include "shared/system/FreeSpace.h"
#include "shared/system/Paths.h"
#include "shared/system/Rmod.h"

using namespace shared;

namespace client {

using namespace mfrm;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

namespace {

// The run's own bar name; page 4's set-up draws under another one.
constexpr char kRunBar[] = "GUI4ProgressBarPicture";

} // namespace

void Mfrm::statusPause(std::uint32_t ms) {
    if (StatusPauses) machine_.clock.sleepMilliseconds(ms);
}

void Mfrm::showProgress(const std::string& status) {
    form_.setText(GUI4ProgressLabel, status);
    form_.repaint(GUI4ProgressLabel);
}

std::int64_t Mfrm::packLengthOfSetupFile() {
    platform::FileSystem& files = machine_.files;
    std::int64_t length = 0;
    if (const auto file = files.openRead(SetupExePath)) length = static_cast<std::int64_t>(file->size());
    // The program part ends where the pack's start marker stands; without a
    // marker (nothing will be copied then) it is the program image.
    const std::string marker = pack::Record_Decode(pack::stored::kPackStartMarker, packmod_.form().PackKey());
    const std::int32_t markerAt =
        pack::SPackC_FindPackStart(files, SetupExePath, pack::Pack_SearchStart(files, SetupExePath, 1), marker);
    const std::int64_t programPart = markerAt > 0 ? markerAt - 1 : pack::Pack_ProgramImageEnd(files, SetupExePath);
    return length - programPart;
}

void Mfrm::GUI4InstallCommand_Click() {
    switch (InstallRun_Run(form_.text(GUI3UserDirText))) {
    case InstallRunResult::Failed: exitCode_ = SetupExitCode::InstallRunFailed; break;
    case InstallRunResult::ProgramEnds:
        exitCode_ = SetupExitCode::InstallRunFailed;
        endProgram_();
        break;
    default: break;
    }
}

Mfrm::InstallRunResult Mfrm::InstallRun_Run(const std::string& directoryText) {
    if (RequiredSize > GFFileAccess_GetFreeSpace(machine_, Path_GetRoot(directoryText))) {
        if (ask("The space on drive \n" + Path_GetRoot(directoryText) +
                    "\nseems to be insufficient. Continue anyway ?",
                MessageButtons::YesNo, MessageIcon::Question, kSetupTitle) != MessageResult::Yes)
            return InstallRunResult::SpaceDeclined;
    }
    TargetDir = directoryText;
    form_.setEnabled(GUIBackCommand, false);
    form_.setEnabled(GUI4InstallCommand, false);
    showProgress("Copying files, please wait...");

    PackLength = packLengthOfSetupFile();
    // The pack may end the program (its end command, or the user closing
    // the extractor's window): then nothing of the run goes on.
    if (packmod_.GFSPack_ExtractPack(SetupExePath, TargetDir, true, this) == pack::AfterRun::EndProgram)
        return InstallRunResult::ProgramEnds;
    statusPause(500);
    showProgress("Decompressing, please wait...");

    // A file the pack could not write (or replace) leaves the installation
    // incomplete: it fails like a missing file.
    bool failed = packmod_.GFSPack_ExtractionFailed();
    if (failed) {
        // nothing more to read: the failure message follows
    } else if (shared::isPlainFile(machine_.files, InstallFilePath)) {
        std::string temporary;
        decompressor_.GFCompression_DecompressFile(InstallFilePath, false, temporary);
        const InstallFileStatus read = InstallFile_Read(machine_, InstallFilePath, Script);
        failed = InstallRun_DecompressFiles(Script.Files);
        // A damaged script lists too little (or nothing): what it names may
        // be in place, but the application is not installed whole.
        if (read == InstallFileStatus::NotAnInstallFile || read == InstallFileStatus::CutShort) failed = true;
        statusPause(500);
    } else {
        ask("Error: InstallFile '" + InstallFilePath + "' not found !", MessageButtons::Ok, MessageIcon::Exclamation,
            machine_.processes.program().applicationTitle);
        failed = true;
    }
    if (!failed) {
        showProgress("Creating registry entries...");
        statusPause(500);
        InstallRun_CreateRegistryEntries(Script.RegistryEntries);
    }
    form_.setEnabled(GUIBackCommand, true);
    form_.setEnabled(GUI4InstallCommand, true);

    if (failed) {
        ask("The installation was not successful. Please verify there is enough space available on the target "
            "drive and try again !",
            MessageButtons::Ok, MessageIcon::Exclamation, kSetupTitle);
        showProgress("Error during installation !");
        statusPause(250);
        LastPage = 7;
        form_.setEnabled(GUINextCommand, true);
        return InstallRunResult::Failed;
    }
    showProgress("Finished successfully.");
    statusPause(250);
    LastPage = 7;
    form_.setEnabled(GUINextCommand, true);
    GUINextCommand_Click();
    return InstallRunResult::Installed;
}

bool Mfrm::InstallRun_DecompressFiles(const std::vector<FileEntry>& files) {
    bool failed = false;
    const std::size_t count = files.size();
    for (std::size_t i = 1; i <= count; ++i) {
        progressBar_.GFProgressBar_Draw(kRunBar, GUI4ProgressBarPicture,
                                        static_cast<float>(i) / static_cast<float>(count) * 100.0f);
        machine_.windows.processPendingEvents();
        const std::string path = packmod_.GFSPack_ExpandPath(files[i - 1].FilePath);
        if (!shared::isPlainFile(machine_.files, path)) {
            failed = true;
            continue;
        }
        // Damaged data fails the installation like a missing file; the file
        // stays as it came, since decompression replaces a file only whole.
        std::string temporary;
        if (!decompressor_.GFCompression_DecompressFile(path, false, temporary)) failed = true;
    }
    return failed;
}

void Mfrm::InstallRun_CreateRegistryEntries(std::vector<RegistryEntry>& entries) {
    // An Apps & Features entry named by the script gets the values that only
    // this install knows; they join the list, so that the log records them
    // and the uninstaller removes the whole key.
    if (const auto key = AppsEntry_KeyOfScript(entries)) {
        const std::string program = packmod_.GFSPack_ExpandPath(Script.Application.ProgramPath);
        const auto added = AppsEntry_InstallEntries(*key, TargetDir, program);
        entries.insert(entries.end(), added.begin(), added.end());
    }
    for (const RegistryEntry& entry : entries) {
        Registry_CreateKey(machine_, entry.RootKey, entry.KeyPath);
        Registry_SetValue(machine_, entry.RootKey, entry.KeyPath, entry.ValueName, entry.ValueData,
                          AppsEntry_IsNumberValue(entry) ? kRegistryDword : kRegistryString);
    }
}

void Mfrm::SPackC_ReceiveMsg810Info(const std::string& targetPath, Msg810Int itemSize, Msg810Int chunkPosition,
                                    Msg810Int chunkLength) {
    (void)targetPath, (void)itemSize, (void)chunkPosition;
    ExtractedBytes += chunkLength;
    float percent = 100.0f;
    // A setup file with no bytes behind its program part has nothing to
    // measure: the bar is full.
    if (RequiredSize != 0 && PackLength > 0)
        percent = static_cast<float>(static_cast<double>(ExtractedBytes) / static_cast<double>(PackLength) * 100.0);
    progressBar_.GFProgressBar_Draw(kRunBar, GUI4ProgressBarPicture, percent);
    machine_.windows.processPendingEvents();
}

} // namespace client
