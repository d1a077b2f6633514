/*
 * Drives the uninstaller's one run from the window's load event, using the removal steps of
 * Removal.h. Form_Load finds the log, retitles and shows the window, reads the log, asks once,
 * then removes and reports. Uninstall_FindLog must run first because it fills Directories, which
 * loading the texts, reading the log and the removal all read. It also loads the application's
 * texts before any message box appears. Uninstall_RemoveAll marks kept files so they stay, then
 * sets AllFilesRemoved and Removed, and the exit code follows from these and from the log's read
 * status.
 */
#include "uninstaller/Mfrm.h"

#include "shared/base/PlainFile.h"
#include "shared/installfile/InstallFile.h"
#include "shared/system/Paths.h"
#include "shared/system/ShellRegistration.h"
#include "shared/texts/Texts.h"
#include "uninstaller/MfrmControls.h"

using namespace shared;

namespace uninstaller {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

using texts::TextId;

namespace {

// The pause after the removal, while the window still shows its waiting text, before it hides and
// the result box appears.
constexpr std::uint32_t kClosingPauseMs = 2000;
// A 1 MiB cap, checked against the file's size before anything is read.
constexpr std::uint64_t kTextsFileMaxBytes = 1 << 20;

} // namespace

UninstallExitCode Mfrm::Form_Load() {
    if (!Uninstall_FindLog()) {
        Uninstall_ReportMissingLog();
        return UninstallExitCode::LogNotFound;
    }

    // The window was made before the log's folder was known: its texts are
    // the application's words from here on.
    form_.setText(platform::kFormItself, texts::Text(TextId::UninstallTitle));
    form_.setText(mfrm::Label1, texts::Text(TextId::UninstallWait));
    form_.setEnabled(platform::kFormItself, true);
    form_.setVisible(platform::kFormItself, true);
    form_.repaint(platform::kFormItself);

    // The status is not checked here: the question and the removal run on whatever Script holds,
    // and the status only picks the exit code at the end.
    const InstallFileStatus read = Uninstall_ReadLog();

    // No title: the box carries the program's own, unless the application
    // gave the uninstaller a title of its own words.
    if (machine_.messages.show(texts::Say(TextId::UninstallQuestion, {{"name", Script.Application.ApplicationName}}),
                               MessageButtons::YesNo, MessageIcon::Question,
                               texts::Text_TitleOr(TextId::UninstallTitle, "")) != MessageResult::Yes)
        return UninstallExitCode::Cancelled;

    // Reached only after a Yes; the wait below follows the removal, not the question.
    Uninstall_RemoveAll();
    // The wait blocks the window's events: paint now what the closed
    // boxes uncovered, so that the window shows its text meanwhile.
    form_.repaint(platform::kFormItself);
    machine_.clock.sleepMilliseconds(kClosingPauseMs);

    form_.setVisible(platform::kFormItself, false);
    form_.setEnabled(platform::kFormItself, false);
    form_.repaint(platform::kFormItself);

    machine_.messages.show(texts::Text(AllFilesRemoved ? TextId::UninstallRemoved : TextId::UninstallNotAllRemoved),
                           MessageButtons::Ok, MessageIcon::Information, UninstallTitle());
    // A log that exists but is not an install file still ends as LogNotFound, whatever
    // AllFilesRemoved says.
    if (read == InstallFileStatus::NotFound || read == InstallFileStatus::NotAnInstallFile)
        return UninstallExitCode::LogNotFound;
    return AllFilesRemoved ? UninstallExitCode::Removed : UninstallExitCode::NotAllRemoved;
}

// OwnDir ends with a backslash, so "C:\App" gives LogPath "C:\App\Uninstall.dat". The texts are
// loaded before the check, so even the missing-log message uses the application's words. It
// returns false when Uninstall.dat is absent or not a plain file.
bool Mfrm::Uninstall_FindLog() {
    Directories.WindowsDir = GFShellRegistration_GetWindowsDirectory(machine_);
    Directories.SystemDir = GFShellRegistration_GetSystemDirectory(machine_);
    Directories.OwnDir = shared::withBackslash(machine_.processes.program().directory);
    Directories.LogPath = Directories.OwnDir + "Uninstall.dat";
    Uninstall_LoadTexts();
    return shared::isPlainFile(machine_.files, Directories.LogPath);
}

void Mfrm::Uninstall_ReportMissingLog() {
    machine_.messages.show(texts::Text(TextId::UninstallLogMissing), MessageButtons::Ok, MessageIcon::Exclamation,
                           UninstallTitle());
}

// The default texts stay when the file is absent, not plain, fails to open, is over the cap or
// reads short; only a complete read is applied.
void Mfrm::Uninstall_LoadTexts() {
    const std::string path = Directories.OwnDir + texts::kUninstallTextsFile;
    if (!shared::isPlainFile(machine_.files, path)) return;
    auto file = machine_.files.openRead(path);
    // A texts file is a few kilobytes; anything far larger is none of ours.
    if (!file || file->size() > kTextsFileMaxBytes) return;
    std::string content(static_cast<std::size_t>(file->size()), '\0');
    const std::size_t read =
        file->readAt(0, std::span(reinterpret_cast<std::uint8_t*>(content.data()), content.size()));
    if (read == content.size()) texts::UninstallTexts_Apply(content);
}

InstallFileStatus Mfrm::Uninstall_ReadLog() { return InstallFile_Read(machine_, Directories.LogPath, Script); }

// Gives the program file, then the log, in that order.
std::vector<std::string> Mfrm::Uninstall_KeptFiles() const {
    if (KeptProgram.empty()) return {};
    return {KeptProgram, Directories.LogPath};
}

void Mfrm::Uninstall_RemoveAll() {
    Uninstall_ExpandScriptPlaceholders(Script, Directories);
    Uninstall_RemoveRegistryKeys(machine_, Script.RegistryEntries);
    // Kept files stay even when the log records them.
    const std::vector<std::string> kept = Uninstall_KeptFiles();
    // Only this copy gets KeepOnUninstall; Uninstall_RemoveFolders is given the unmarked
    // Script.Files and the kept paths separately.
    std::vector<FileEntry> files = Script.Files;
    for (FileEntry& file : files)
        for (const std::string& path : kept)
            if (const auto identity = machine_.files.identity(path); identity && identity == machine_.files.identity(file.FilePath))
                file.KeepOnUninstall = true;
    // Any kept file makes the run incomplete even when every deletion succeeded, so a later run
    // can finish.
    AllFilesRemoved = Uninstall_RemoveFiles(machine_, files) && kept.empty();
    Uninstall_RemoveFolders(machine_, Script.Files, Script.Application.ProgramPath, Directories, kept);
    Uninstall_RemoveShortcuts(machine_, Script.Shortcuts, Script.Application.ApplicationName,
                              Script.Application.StartMenuFolder,
                              Script.MachineScope ? LinkOwner::AllUsers : LinkOwner::User);
    Removed = true;
}

void Mfrm::Form_Unload(std::int16_t& Cancel) { Cancel = 1; }

// Always true, since Form_Unload always sets Cancel.
bool Mfrm::closeRequested() {
    std::int16_t cancel = 0;
    Form_Unload(cancel);
    return cancel != 0;
}

} // namespace uninstaller
