/*
 * Drives a six-page setup wizard window. At load it picks a work folder: the setup's own folder
 * when writable, otherwise a relocated copy of the setup or a private folder. It then reads the
 * carried configuration, checks machine rights, groups the controls by page and plays the welcome
 * animation. Next and Back move CurrentPage through Wizard_SwitchPage, where the leaving page's
 * handler may refuse the move and the entered page sets itself up; FirstPage and LastPage are
 * moved forward so finished steps cannot be revisited. Every way out goes through Form_Unload and
 * endNow, and the installed-application lookup is cached after its first use.
 */
#include "client/Mfrm.h"

#include "client/MfrmControls.h"
#include "client/MfrmMessages.h"
#include "client/SetupFileCheck.h"
#include "client/pack/CarriedTexts.h"
#include "client/pack/ConfigRecords.h"
#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/Rounding.h"
#include "shared/base/TextCase.h"
#include "shared/installfile/InstallLog.h"
#include "shared/system/FolderBrowse.h"
#include "shared/system/FreeSpace.h"
#include "shared/system/InstallPlace.h"
#include "shared/system/Paths.h"
#include "shared/system/ShellLinks.h"
#include "shared/system/ShellRegistration.h"
#include "shared/system/SizeText.h"
#include "shared/system/TargetDir.h"

#include <cmath>

using namespace shared;

namespace client {

using namespace mfrm;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

namespace {

// Joined to SetupDir or WorkDir to give InstallFilePath, and checked with WorkFiles before the
// setup directory is used as work folder.
constexpr char kScriptName[] = "Install.dat";
constexpr platform::Colour kTeal = platform::rgbColour(0, 128, 128);
constexpr platform::Colour kBlack = platform::rgbColour(0, 0, 0);

// The size test comes first, so the subtraction never wraps for a tail longer than the text; an
// empty tail always matches.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A shortcut starts its program in the program's own folder, where it
// finds the files it was installed with. A drive root keeps its "\".
std::string shortcutFolderOf(const std::string& target) {
    std::string folder = shared::directoryOfPath(target);
    // A folder of three characters or fewer, such as "C:\", is left as it is; any longer one loses
    // its trailing backslashes.
    if (folder.size() > 3) folder = shared::withoutTrailingBackslashes(std::move(folder));
    return folder;
}

} // namespace

// Arguments and description are copied from the entry as they are, and the working folder is the
// target's folder. Icon text is split into a path and an index, and the path is expanded through
// packmod_; with no icon text the icon fields keep their defaults.
platform::ShellLinkDetails Mfrm::shortcutDetails(const ShortcutEntry& shortcut, const std::string& target) {
    platform::ShellLinkDetails details;
    details.arguments = shortcut.Arguments;
    details.workingDirectory = shortcutFolderOf(target);
    details.description = shortcut.Description;
    if (!shortcut.Icon.empty()) {
        const IconLocation icon = IconLocation_Parse(shortcut.Icon);
        details.iconPath = packmod_.GFSPack_ExpandPath(icon.path);
        details.iconIndex = icon.index;
    }
    return details;
}

namespace {

} // namespace

Mfrm::Mfrm(platform::Form& form, platform::Canvas& canvas, platform::Machine& machine, compression::RandomGenerator& random,
           pack::GFSPackmod& packmod, compression::Decompressor& decompressor, std::function<void()> endProgram)
    : form_(form), canvas_(canvas), machine_(machine), random_(random), packmod_(packmod),
      decompressor_(decompressor), endProgram_(std::move(endProgram)), palette_(form, machine),
      progressBar_(form, canvas, machine) {}

MessageResult Mfrm::ask(const std::string& text, MessageButtons buttons, MessageIcon icon,
                        const std::string& title) {
    // Every ask overload ends here; those without a title use SetupTitle(), and those taking a
    // TextId look the text up first.
    return machine_.messages.show(text, buttons, icon, title);
}

MessageResult Mfrm::ask(const std::string& text, MessageButtons buttons, MessageIcon icon) {
    return ask(text, buttons, icon, SetupTitle());
}

MessageResult Mfrm::ask(TextId text, MessageButtons buttons, MessageIcon icon) {
    return ask(texts::Text(text), buttons, icon, SetupTitle());
}

void Mfrm::showText(platform::ControlId control, TextId text) { form_.setText(control, texts::Text(text)); }

void Mfrm::showNamedText(platform::ControlId control, TextId text) {
    // AppName fills the text's "name" placeholder, as in the page texts for pages 1, 4, 5 and 6.
    form_.setText(control, Say(text, {{"name", AppName}}));
}

MessageResult Mfrm::ask(TextId text, MessageButtons buttons, MessageIcon icon, const std::string& title) {
    return ask(texts::Text(text), buttons, icon, title);
}

// ---------------------------------------------------------------- start-up

Mfrm::LoadOutcome Mfrm::Form_Load() {
    // Nothing else is set up when preparation ends the program: no texts, no progress bar, no
    // palettes.
    switch (Setup_Prepare(true)) {
    case PrepareOutcome::Ready: break;
    case PrepareOutcome::Relocated:
        // The copy started elsewhere carries on with the installation.
        exitCode_ = SetupExitCode::Installed;
        return LoadOutcome::ProgramEnds;
    case PrepareOutcome::NoWorkFolder:
        Setup_ReportNoWorkFolder();
        exitCode_ = SetupExitCode::TargetNotUsable;
        return LoadOutcome::ProgramEnds;
    }
    // Texts and the progress bar are prepared before the extractor form and the rights check, so a
    // refusal shown by the check already has its window title.
    Setup_InitTexts();
    progressBar_.GFProgressBar_Init(GUI4ProgressBarPicture);
    // LoadExtractorForm is optional and is called only when it has been set.
    if (LoadExtractorForm) LoadExtractorForm();
    // Said before any page, rather than after the user's choices fail.
    if (!Setup_CheckMachineRights()) {
        exitCode_ = SetupExitCode::TargetNotUsable;
        return LoadOutcome::ProgramEnds;
    }
    Setup_BuildPalettes();

    // Page 1's labels start hidden, so the welcome animation can reveal them one by one, and the
    // buttons stay disabled while the window is first painted.
    form_.setVisible(GUI1WelcomeLabel, false);
    form_.setVisible(GUI1IntroLabel, false);
    form_.setVisible(GUI1NextLabel, false);
    form_.setEnabled(GUIAbortCommand, false);
    form_.setEnabled(GUINextCommand, false);

    form_.setVisible(platform::kFormItself, true);
    form_.setEnabled(platform::kFormItself, true);
    form_.repaint(platform::kFormItself);
    // Lets the window paint itself before the buttons come alive and the animation begins.
    machine_.windows.processPendingEvents();

    form_.setEnabled(GUIAbortCommand, true);
    form_.setEnabled(GUIBackCommand, true);
    form_.setEnabled(GUINextCommand, true);
    PlayWelcomeAnimation();
    return LoadOutcome::WizardShown;
}

Mfrm::PrepareOutcome Mfrm::Setup_Prepare(bool offerRelocation) {
    Setup_InitPaths();
    // Probed once here; the result decides both the work folder and whether relocation is offered.
    const bool writable = Setup_IsSetupDirWritable();
    // The setup directory only when this program can take the script's name
    // there: never a user's own Install.dat, never another setup's.
    if (writable && WorkFiles && WorkFiles->hold(SetupDir + kScriptName)) {
        WorkDir = SetupDir;
    } else {
        // Relocation is offered only when the setup directory cannot be written and the caller
        // allows it. Otherwise a private folder from WorkFiles is used, and without WorkFiles the
        // empty WorkDir ends preparation as NoWorkFolder.
        if (!writable && offerRelocation && Setup_OfferRelocation()) return PrepareOutcome::Relocated;
        WorkDir = WorkFiles ? WorkFiles->makePrivateFolder() : std::string();
        if (WorkDir.empty()) return PrepareOutcome::NoWorkFolder;
    }
    // Both script paths move from SetupDir, where Setup_InitPaths pointed them, to the chosen work
    // folder.
    InstallFilePath = WorkDir + kScriptName;
    UninstallFilePath = WorkDir + "Uninstall.dat";
    packmod_.GFSPack_SetWorkDir(WorkDir);

    // The record key comes first because the configuration records are read from the setup
    // program's file with it.
    RecordKey = pack::Setup_InitRecordKey();
    const pack::ConfigValues config = pack::Setup_ReadConfigRecords(machine_.files, SetupExePath, RecordKey);
    AppName = config.AppName;
    RequiredSize = config.RequiredSize;
    return PrepareOutcome::Ready;
}

void Mfrm::Setup_ReportNoWorkFolder() {
    ask(NoWorkFolderText(), MessageButtons::Ok, MessageIcon::Exclamation);
}

void Mfrm::Setup_InitPaths() {
    // TargetDir is cleared and the script paths point at the setup directory until Setup_Prepare
    // picks the work folder.
    const platform::ProgramInfo program = machine_.processes.program();
    SetupDir = shared::withBackslash(program.directory);
    SetupExePath = Setup_ProgramFilePath(program);
    TargetDir.clear();
    InstallFilePath = SetupDir + kScriptName;
    UninstallFilePath = SetupDir + "Uninstall.dat";
}

bool Mfrm::Setup_IsSetupDirWritable() {
    // Writability is tested by creating a real file, not by reading attributes.
    compression::TempFile temp = compression::CreateTempFile(machine_.files, random_, SetupDir);
    if (!temp.file) return false;
    const bool closed = temp.file->close();
    // The handle is dropped before deletion. A folder that lets the file be created but not closed
    // or deleted counts as not writable.
    temp.file.reset();
    const bool deleted = machine_.files.deleteFile(temp.path);
    return closed && deleted;
}

bool Mfrm::Setup_OfferRelocation() {
    const std::string title = texts::Text_TitleOr(TextId::MessageTitle, machine_.processes.program().applicationTitle);
    // Each failure other than a No or a cancelled browse goes back to the first question, so the
    // user can try another folder.
    for (;;) {
        if (ask(TextId::MessageRelocateQuestion, MessageButtons::YesNo, MessageIcon::Question, title) != MessageResult::Yes)
            return false;
        std::string directory = Folder_Browse(machine_, texts::Text(TextId::MessageRelocateFolderTitle));
        if (directory.empty()) return false;
        const std::string target = shared::withBackslash(directory) + FileNameOfPath(SetupExePath);

        const auto existing = machine_.files.attributes(target);
        // An existing file of that name is replaced only with the user's consent; No starts the
        // loop again. A folder of that name is not asked about.
        if (existing && !existing->directory) {
            if (ask(TextId::MessageRelocateOverwrite, MessageButtons::YesNo,
                    MessageIcon::Question, title) != MessageResult::Yes)
                continue;
            machine_.files.deleteFile(target);
        }
        if (!machine_.files.copyFile(SetupExePath, target, false)) {
            ask(TextId::MessageRelocateCopyFailed, MessageButtons::Ok, MessageIcon::Exclamation, title);
            continue;
        }
        // Quoted, so that blanks in the path cannot split it.
        if (machine_.processes.start("\"" + target + "\"", true) != 0) return true;
        const bool retry = ask(TextId::MessageRelocateStartFailed, MessageButtons::YesNo,
                               MessageIcon::Exclamation, title) == MessageResult::Yes;
        // The copy is removed after a failed start, whether or not the user chooses to try again.
        machine_.files.deleteFile(target);
        if (!retry) return false;
    }
}

void Mfrm::Setup_InitTexts() {
    // The version is the one the setup carries, the long-standing one when it carries none.
    form_.setText(platform::kFormItself,
                  Say(TextId::Title, {{"name", AppName}, {"version", pack::CarriedTexts_Version()}}));
    showNamedText(GUI1IntroLabel, TextId::Page1Intro);
    showText(GUI1NextLabel, TextId::Page1Next);
}

void Mfrm::Setup_BuildPalettes() {
    static constexpr struct {
        platform::ControlId control;
        std::int16_t page;
    } kGroups[] = {
        {GUI1WelcomeLabel, 1}, {GUI1IntroLabel, 1}, {GUI1NextLabel, 1},
        {GUI2LicenseLabel, 2}, {GUI2LicenseText, 2}, {GUI2LicenseCheck, 2},
        {GUI3Label, 3}, {GUI3UserDirFrame, 3}, {GUI3UserDirBrowseCommand, 3}, {GUI3UserDirText, 3},
        {GUI4Label, 4}, {GUI4InstallCommand, 4}, {GUI4ProgressLabel, 4}, {GUI4ProgressBarPicture, 4},
        {GUI4SpaceRequiredLabel, 4}, {GUI4SpaceAvailableLabel, 4},
        {GUI5Label, 5}, {GUI5StartMenuFolderEnabledCheck, 5}, {GUI5StartMenuFolderNameText, 5},
        {GUI5CreateDesktopShortCutCheck, 5},
        {GUI6Label, 6}, {GUI6LaunchCheck, 6},
    };
    // Every control goes into palette 1 under its page number, so Palette_Show(1, page) shows one
    // page's group at a time.
    for (const auto& g : kGroups) palette_.Palette_AddControl(1, g.control, g.page);
    PreviousPage = 0;
    CurrentPage = 1;
    FirstPage = 1;
    // LastPage starts at 3; GUI3UserDirText_Change raises it to 4 once a target folder of at least
    // three characters is typed.
    LastPage = 3;
    // Old page 0 has no leave handler and page 1 has no enter handler, so this only sets the
    // buttons and shows page 1.
    Wizard_SwitchPage(0, 1);
}

// ---------------------------------------------------------------- pages

bool Mfrm::Wizard_SwitchPage(std::int16_t oldPage, std::int16_t newPage) {
    std::int16_t page = newPage;
    // The page that is entered is kept within FirstPage..LastPage.
    if (page < FirstPage) page = FirstPage;
    if (page > LastPage) page = LastPage;

    // A leave handler returns true to refuse the move; nothing changes, and the caller puts
    // CurrentPage back.
    if (leavePage(oldPage)) return false;
    // The Finish caption given on entering page 6 goes back to Next when that page is left.
    if (oldPage == 6) showText(GUINextCommand, TextId::ButtonNext);
    enterPage(page);

    const bool firstPage = page == 1;
    form_.setVisible(GUIBackCommand, !firstPage);
    form_.setEnabled(GUIBackCommand, !firstPage);
    form_.setEnabled(GUIBackCommand, page != FirstPage);
    form_.setEnabled(GUINextCommand, page != LastPage);
    palette_.Palette_Show(1, CurrentPage);
    return true;
}

// Returns true to keep the user on the page. Pages 1 and 3's forward move aside, leaving page 4
// forward raises FirstPage to 5 and disables Back, so the install page is never returned to.
bool Mfrm::leavePage(std::int16_t page) {
    switch (page) {
    case 2: return LicensePage_Leave();
    case 3: return TargetDirPage_Leave();
    case 4:
        if (movingForward()) {
            FirstPage = 5;
            form_.setEnabled(GUIBackCommand, false);
        }
        return false;
    case 5: return ShortcutsPage_Leave();
    case 6: return FinishPage_Leave();
    default: return false;
    }
}

void Mfrm::enterPage(std::int16_t page) {
    // Pages 1 and 2 need nothing beyond the palette showing their controls.
    switch (page) {
    case 3: TargetDirPage_Enter(); break;
    case 4: InstallPage_Enter(); break;
    case 5: ShortcutsPage_Enter(); break;
    case 6:
        FinishPage_Enter();
        showText(GUINextCommand, TextId::ButtonFinish);
        break;
    default: break;
    }
}

bool Mfrm::LicensePage_Leave() {
    // Going back is always allowed; going forward needs the licence box ticked.
    if (!movingForward()) return false;
    if (form_.isChecked(GUI2LicenseCheck)) return false;
    ask(TextId::MessageLicenceNotAccepted, MessageButtons::Ok, MessageIcon::Information);
    return true;
}

void Mfrm::GUINextCommand_Click() {
    // CurrentPage is moved before the switch, and put back when the switch refuses; PreviousPage
    // keeps the page the attempt came from.
    if (CurrentPage > 6) return;
    PreviousPage = CurrentPage;
    CurrentPage = static_cast<std::int16_t>(CurrentPage + 1);
    if (!Wizard_SwitchPage(PreviousPage, CurrentPage)) CurrentPage = PreviousPage;
}

void Mfrm::GUIBackCommand_Click() {
    // Back does nothing on page 1.
    if (CurrentPage == 1) return;
    PreviousPage = CurrentPage;
    CurrentPage = static_cast<std::int16_t>(CurrentPage - 1);
    if (!Wizard_SwitchPage(PreviousPage, CurrentPage)) CurrentPage = PreviousPage;
}

void Mfrm::GUIAbortCommand_Click() {
    // Cancel of 0 makes Form_Unload ask the user before ending.
    std::int16_t cancel = 0;
    Form_Unload(cancel);
}

// Cancel is in and out. Non-zero on entry skips the question, as FinishPage_Leave does; non-zero
// on return means the window stays. Example: closeRequested passes 0, the user answers No, Cancel
// becomes 1 and the close is refused.
void Mfrm::Form_Unload(std::int16_t& Cancel) {
    if (Cancel != 0) {
        Cancel = 0;
    } else if (ask(TextId::MessageAbortQuestion, MessageButtons::YesNo,
                   MessageIcon::Question) != MessageResult::Yes) {
        Cancel = 1;
        return;
    }
    // While the install run works, it undoes what it did before the program
    // ends: the window stays until then.
    if (runActive_) {
        // The running install sees the request and undoes its work; the window is kept until it
        // ends.
        runCancelRequested_ = true;
        Cancel = 1;
        return;
    }
    endNow();
}

void Mfrm::endNow() {
    // The window is hidden, disabled and repainted before the work files are removed and the
    // program ends.
    form_.setVisible(platform::kFormItself, false);
    form_.setEnabled(platform::kFormItself, false);
    form_.repaint(platform::kFormItself);
    // The script file is deleted only for a non-empty path that names a file, not a folder.
    if (!InstallFilePath.empty() && !shared::endsWithBackslash(InstallFilePath))
        File_DeleteIfPresent(machine_, InstallFilePath);
    endProgram_();
}

// ---------------------------------------------------------------- page 3

void Mfrm::TargetDirPage_Enter() {
    showText(GUI3Label, TextId::Page3Text);
    // Proposed only into an empty field, so whatever the user typed survives Back and Next.
    if (form_.text(GUI3UserDirText).empty()) form_.setText(GUI3UserDirText, Setup_ProposedTargetDir());
}

const std::optional<InstalledApplication>& Mfrm::Setup_FindInstalled() {
    // The lookup is done once, even when reading the carried script fails; installed_ then stays
    // empty, and the version and scope keep their initial values.
    if (!installedLookedUp_) {
        installedLookedUp_ = true;
        InstallScript carried;
        if (Upgrade_ReadCarriedScript(machine_, packmod_, decompressor_, random_, SetupExePath,
                                      shared::directoryOfPath(InstallFilePath), carried)) {
            installed_ = Upgrade_FindInstalled(machine_, carried);
            carriedVersion_ = Upgrade_ScriptVersion(carried);
            carriedMachineScope_ = carried.MachineScope;
        }
    }
    return installed_;
}

bool Mfrm::Setup_IsOlderThanInstalled() {
    const auto& installed = Setup_FindInstalled();
    // Older only when both versions are known and Version_Compare puts the carried one below the
    // installed one; a missing version never counts as older.
    return installed && !installed->version.empty() && !carriedVersion_.empty() &&
           Version_Compare(carriedVersion_, installed->version) < 0;
}

std::optional<std::string> Mfrm::Setup_InstalledElsewhere(const std::string& target) {
    const auto& installed = Setup_FindInstalled();
    // No folder is returned when nothing is installed, when the target is the installed folder
    // (compared ignoring case, after adding a backslash), or when that folder has no
    // Uninstall.dat. Example: installed in "C:\Apps\X\", target "c:\apps\x" gives none.
    if (!installed || shared::equalsIgnoringCase(installed->folder, shared::withBackslash(target)) ||
        !shared::isPlainFile(machine_.files, installed->folder + "Uninstall.dat"))
        return std::nullopt;
    return installed->folder;
}

std::string Mfrm::Setup_ProposedTargetDir() {
    // Preference order: a folder from the command line, then the installed version's folder, then
    // a place proposed for AppName and the scope.
    if (!CommandLineTargetDir.empty()) return CommandLineTargetDir;
    // An upgrade goes where the installed version is.
    if (const auto& installed = Setup_FindInstalled()) return installed->folder;
    return InstallPlace_Proposed(machine_, AppName, Setup_IsMachineScope(),
                                 [this] { return "~setup-probe-" + compression::TempFileDigits(random_.next()); });
}

bool Mfrm::Setup_IsMachineScope() {
    // Forces the cached lookup so that carriedMachineScope_ has been read.
    Setup_FindInstalled();
    return carriedMachineScope_;
}

bool Mfrm::Setup_CheckMachineRights() {
    // A per-user installation needs no check. A machine-wide one needs both a folder made in
    // Program Files and the machine registry writable, or the program ends after the message.
    if (!Setup_IsMachineScope()) return true;
    const std::string programFiles = InstallPlace_ProgramFiles(machine_);
    const bool files = InstallPlace_CanCreateFolderIn(
        machine_, programFiles, [this] { return "~setup-probe-" + compression::TempFileDigits(random_.next()); });
    if (files && InstallPlace_CanWriteMachineRegistry(machine_)) return true;
    ask(mfrm::NeedsAdministratorText(AppName, programFiles), MessageButtons::Ok, MessageIcon::Exclamation);
    return false;
}

bool Mfrm::TargetDirPage_Leave() {
    const std::string typed = form_.text(GUI3UserDirText);
    const std::string path = shared::withBackslash(typed);
    // The field gets its trailing backslash even when moving back, so the text shown matches the
    // path checked.
    if (!shared::endsWithBackslash(typed)) form_.setText(GUI3UserDirText, typed + "\\");
    if (!movingForward()) return false;
    // Refused before the folder is checked, so nothing is created for it;
    // the installed version's folder is put back for an update.
    if (const auto installedIn = Setup_InstalledElsewhere(path)) {
        ask(mfrm::InstalledElsewhereText(AppName, *installedIn), MessageButtons::Ok, MessageIcon::Exclamation);
        form_.setText(GUI3UserDirText, *installedIn);
        return true;
    }
    // Stays on the page when validation fails; folders made while validating are added to
    // CreatedFolders, which is later written to the log.
    return !TargetDir_Validate(machine_, CreationDepth, path, &CreatedFolders);
}

void Mfrm::GUI3UserDirBrowseCommand_Click() {
    std::string path = Folder_Browse(machine_, texts::Text(TextId::Page3BrowseTitle));
    if (path.empty()) return;
    path = shared::withBackslash(path);
    // AppName is added unless the chosen folder already ends with it. Example: "D:\Tools" with
    // AppName "Foo" gives "D:\Tools\Foo\"; "D:\Tools\Foo" stays "D:\Tools\Foo\".
    if (!endsWith(path, AppName + "\\")) path += AppName;
    form_.setText(GUI3UserDirText, shared::withBackslash(path));
}

void Mfrm::GUI3UserDirText_Change() {
    // Example: "C:" keeps Next disabled and LastPage at 3; "C:\" opens the way to page 4.
    if (form_.text(GUI3UserDirText).size() < 3) {
        LastPage = 3;
        form_.setEnabled(GUINextCommand, false);
    } else {
        LastPage = 4;
        form_.setEnabled(GUINextCommand, true);
    }
}

// ---------------------------------------------------------------- page 4

void Mfrm::InstallPage_Enter() {
    showNamedText(GUI4Label, TextId::Page4Text);
    // Entering page 4 resets the extracted byte count and the bar to zero, so a fresh run starts
    // from an empty bar.
    ExtractedBytes = 0;
    progressBar_.GFProgressBar_Draw("GUI4ProgressBar", GUI4ProgressBarPicture, 0);
    form_.setText(GUI4SpaceRequiredLabel,
                  Say(TextId::Page4SpaceRequired, {{"size", Size_FormatText(machine_, RequiredSize)}}));
    // Free space is read for the root of the folder in the field, not for the folder itself.
    const std::string root = Path_GetRoot(form_.text(GUI3UserDirText));
    form_.setText(GUI4SpaceAvailableLabel,
                  Say(TextId::Page4SpaceAvailable,
                      {{"size", Size_FormatText(machine_, GFFileAccess_GetFreeSpace(machine_, root))}}));
}

// ---------------------------------------------------------------- page 5, shortcuts

void Mfrm::ShortcutsPage_Enter() {
    showNamedText(GUI5Label, TextId::Page5Text);
    // Without a folder named by the script, the Start menu choice is unticked and locked.
    if (!Script.Application.StartMenuFolder.empty()) {
        form_.setEnabled(GUI5StartMenuFolderEnabledCheck, true);
        form_.setEnabled(GUI5StartMenuFolderNameText, true);
        form_.setText(GUI5StartMenuFolderNameText, Script.Application.StartMenuFolder);
    } else {
        form_.setChecked(GUI5StartMenuFolderEnabledCheck, false);
        form_.setEnabled(GUI5StartMenuFolderEnabledCheck, false);
        form_.setEnabled(GUI5StartMenuFolderNameText, false);
    }
    // A desktop shortcut needs the script's program path; without one the box is unticked and
    // locked.
    if (!Script.Application.ProgramPath.empty()) {
        form_.setEnabled(GUI5CreateDesktopShortCutCheck, true);
        // A script that proposes none leaves the box for the user to tick.
        if (!Script.DesktopShortcut) form_.setChecked(GUI5CreateDesktopShortCutCheck, false);
    } else {
        form_.setChecked(GUI5CreateDesktopShortCutCheck, false);
        form_.setEnabled(GUI5CreateDesktopShortCutCheck, false);
    }
}

bool Mfrm::ShortcutsPage_Leave() {
    // After a failed (and undone) run there is nothing to link or log.
    if (movingForward() && !runFailed_) {
        const ShortcutChoices choices{form_.isChecked(GUI5StartMenuFolderEnabledCheck),
                                      form_.text(GUI5StartMenuFolderNameText),
                                      form_.isChecked(GUI5CreateDesktopShortCutCheck)};
        const ShortcutsOutcome outcome = Shortcuts_Install(choices);
        // StayOnPage leaves FirstPage and the exit code as they were, so the user can correct the
        // folder name and try again.
        if (outcome == ShortcutsOutcome::StayOnPage) return true;
        exitCode_ = outcome == ShortcutsOutcome::Complete ? SetupExitCode::Installed
                                                          : SetupExitCode::LogOrShortcutsFailed;
    }
    // Page 5 cannot be returned to once left forward.
    FirstPage = 6;
    form_.setEnabled(GUIBackCommand, false);
    return false;
}

// Gives the choices page 5 would show without any user change.
Mfrm::ShortcutChoices Mfrm::Shortcuts_Proposed() const {
    // Page 5's check boxes are both ticked as designed; its set-up unticks
    // what the script does not name.
    return {!Script.Application.StartMenuFolder.empty(), Script.Application.StartMenuFolder,
            !Script.Application.ProgramPath.empty() && Script.DesktopShortcut};
}

shared::LinkOwner Mfrm::Shortcuts_Owner() const {
    // Machine-wide scripts place links for all users, others for the current user only.
    return Script.MachineScope ? LinkOwner::AllUsers : LinkOwner::User;
}

Mfrm::ShortcutsOutcome Mfrm::Shortcuts_Install(const ShortcutChoices& choices) {
    bool complete = true;
    if (choices.startMenuFolder) {
        // Reset first, since StartMenuFolder_Create reports a failure only by setting it while
        // still returning false.
        startMenuFolderFailed_ = false;
        if (StartMenuFolder_Create(choices.folderName)) return ShortcutsOutcome::StayOnPage;
        if (startMenuFolderFailed_) complete = false;
        // The user's folder name replaces the script's, so the log written below records the
        // folder actually used.
        Script.Application.StartMenuFolder = choices.folderName;
    } else {
        Script.Application.StartMenuFolder.clear();
    }
    if (choices.desktopShortcut) {
        const std::string program = packmod_.GFSPack_ExpandPath(Script.Application.ProgramPath);
        platform::ShellLinkDetails details;
        details.workingDirectory = shortcutFolderOf(program);
        if (!GFShellRegistration_CreateShellLink(machine_, "..\\..\\Desktop", Script.Application.ApplicationName,
                                                 program, details, Shortcuts_Owner())) {
            ask(TextId::MessageDesktopShortcutFailed, MessageButtons::Ok, MessageIcon::Exclamation,
                texts::Text_TitleOr(TextId::MessageTitle, machine_.processes.program().applicationTitle));
            complete = false;
        }
    }
    // The script's own shortcuts are tried whatever happened before; any failure only marks the
    // result incomplete.
    if (!Shortcuts_Create(Script.Shortcuts, choices.folderName)) complete = false;
    // The log of the version this one replaces, read before it is replaced:
    // the folders that installation made count as made by this one (the
    // log writer records a folder named twice once).
    InstallScript oldLog;
    const bool upgrade = previousInstallLog(oldLog);
    if (upgrade)
        for (const FileEntry& file : oldLog.Files)
            if (shared::endsWithBackslash(file.FilePath))
                CreatedFolders.push_back(packmod_.GFSPack_ExpandPath(file.FilePath));
    // A log that cannot be written has been reported by the writer; the
    // application is installed all the same, so the wizard goes on.
    if (!InstallLog_Write(machine_, {TargetDir, InstallFilePath, UninstallFilePath}, Script, CreatedFolders))
        complete = false;
    else if (upgrade)
        removeFilesLeftBehind(oldLog);
    return complete ? ShortcutsOutcome::Complete : ShortcutsOutcome::Incomplete;
}

bool Mfrm::previousInstallLog(InstallScript& log) {
    // True only for a plain Uninstall.dat in the target folder that reads without messages and
    // belongs to the same application as this script.
    const std::string path = shared::withBackslash(TargetDir) + "Uninstall.dat";
    return shared::isPlainFile(machine_.files, path) && Upgrade_ReadQuietly(machine_, path, log) &&
           Upgrade_SameApplication(log, Script);
}

void Mfrm::removeFilesLeftBehind(const InstallScript& oldLog) {
    // Files only the old version had; a folder of theirs goes when emptied.
    for (const std::string& path : Upgrade_FilesLeftBehind(oldLog, Script, packmod_)) {
        // Missing or undeletable files are skipped quietly; each removal is noted.
        if (!shared::isPlainFile(machine_.files, path) || !machine_.files.deleteFile(path)) continue;
        note("Removed", path);
        const std::string folder = shared::directoryOfPath(path);
        // Only folders longer than the target folder are tried, so the target folder itself is
        // never removed here.
        if (folder.size() > shared::withBackslash(TargetDir).size() &&
            machine_.files.removeDirectory(shared::withoutTrailingBackslashes(folder)))
            note("Removed folder", folder);
    }
}

// Returns true to keep the user on page 5 for an empty, forbidden or too long name. Returns false
// both when the folder exists afterwards and when it could not be made; the latter is shown and
// flagged in startMenuFolderFailed_.
bool Mfrm::StartMenuFolder_Create(const std::string& name) {
    if (name.empty()) {
        ask(TextId::MessageStartMenuEmpty, MessageButtons::Ok,
            MessageIcon::Exclamation);
        return true;
    }
    if (!StartMenuFolder_IsValidName(name)) {
        ask(TextId::MessageStartMenuChars, MessageButtons::Ok,
            MessageIcon::Exclamation);
        return true;
    }
    const std::string programs = GFShellRegistration_GetSpecialFolder(
        machine_, Script.MachineScope ? kSpecialFolderCommonPrograms : kSpecialFolderPrograms);
    // An empty programs folder from the shell falls through to the failure message.
    if (!programs.empty()) {
        const std::string folder = shared::withBackslash(programs) + name;
        // Too long for the Start menu: the user shortens the name, as for
        // one with a forbidden character.
        if (!ShellLink_FolderFits(machine_, folder)) return true;
        const auto existing = machine_.files.attributes(folder);
        // Created only when missing or not a folder, then checked again, so creation counts as
        // done only when a folder is really there.
        if (!existing || !existing->directory) machine_.files.createDirectory(folder);
        const auto created = machine_.files.attributes(folder);
        if (created && created->directory) return false;
    }
    startMenuFolderFailed_ = true;
    ask(Say(TextId::MessageStartMenuFailed, {{"folder", name}}), MessageButtons::Ok, MessageIcon::Exclamation,
        texts::Text_TitleOr(TextId::MessageTitle, machine_.processes.program().applicationTitle));
    return false;
}

bool Mfrm::StartMenuFolder_IsValidName(const std::string& name) {
    // Example: "My:App" or "A/B" is refused; "My App" passes.
    return name.find_first_of("<|>*\"/?:\\") == std::string::npos;
}

bool Mfrm::Shortcuts_Create(const std::vector<ShortcutEntry>& shortcuts, const std::string& folderName) {
    bool all = true;
    for (const ShortcutEntry& shortcut : shortcuts) {
        const std::string target = packmod_.GFSPack_ExpandPath(shortcut.TargetPath);
        // "%USERFOLDER%", in any case, stands for the folder name the user typed on page 5, below
        // the programs root.
        const bool userFolder = shared::toUpper(shortcut.Folder) == "%USERFOLDER%";
        const std::string folder = userFolder ? "\\" + folderName : shortcut.Folder;
        // A folder of the script's own is made as needed, below the
        // programs folder only: a text that would lead elsewhere is refused
        // and its shortcut not created.
        if (!userFolder && !ShellLink_CreateFolder(machine_, folder, Shortcuts_Owner())) {
            all = false;
            // One failed folder skips only its own shortcut; the rest are still tried.
            continue;
        }
        if (!GFShellRegistration_CreateShellLink(machine_, folder, shortcut.LinkName, target,
                                                 shortcutDetails(shortcut, target), Shortcuts_Owner()))
            all = false;
    }
    return all;
}

// ---------------------------------------------------------------- page 6, finish

void Mfrm::FinishPage_Enter() {
    // A failure is never shown as success: no launch is offered then.
    if (runFailed_) {
        form_.setText(GUI6Label, NotInstalledText(AppName));
        form_.setChecked(GUI6LaunchCheck, false);
        form_.setEnabled(GUI6LaunchCheck, false);
        return;
    }
    // Launch stays offered as page 6 was designed.
    showNamedText(GUI6Label, TextId::Page6Text);
}

bool Mfrm::FinishPage_Leave() {
    const std::string program = packmod_.GFSPack_ExpandPath(Script.Application.ProgramPath);
    // Only Finish, going forward, launches and ends; the launch needs the box ticked, a successful
    // run and the program file present.
    if (movingForward()) {
        if (form_.isChecked(GUI6LaunchCheck) && !runFailed_) {
            // Quoted, so that blanks in the path cannot split it.
            if (shared::isPlainFile(machine_.files, program))
                machine_.processes.start("\"" + program + "\"", true);
            else
                ask(Say(TextId::MessageLaunchFailed, {{"path", program}}), MessageButtons::Ok, MessageIcon::Exclamation);
        }
        // Cancel of 1 ends without asking whether to abort.
        std::int16_t cancel = 1;
        Form_Unload(cancel);
    }
    return false;
}

// ---------------------------------------------------------------- welcome animation

void Mfrm::SetupPicture_Click() {
    // Clicks on the picture are ignored while an animation runs.
    if (!AnimationBusy) PlayWelcomeAnimation();
}

void Mfrm::paceFrame(int budget) {
    // LastFrameTime is set by the caller after each call; a negative difference means the clock
    // passed midnight between frames.
    const double elapsed = shared::floored(machine_.clock.secondsSinceMidnight() - LastFrameTime);
    if (elapsed < budget) {
        // The clock passed midnight: a plain pause of the budget.
        const double pause = elapsed < 0 ? budget : budget - elapsed;
        machine_.clock.sleepMilliseconds(static_cast<std::uint32_t>(pause));
    }
}

void Mfrm::PlayWelcomeAnimation() {
    AnimationBusy = true;
    // From the fifth run on, each run first shows a message; the counter wraps to 1 before it can
    // overflow its 16-bit type.
    AnimationRuns = static_cast<std::int16_t>(AnimationRuns + 1);
    if (AnimationRuns >= 5)
        ask(TextId::MessageEnough, MessageButtons::Ok, MessageIcon::Information);
    if (AnimationRuns == 32767) AnimationRuns = 1;

    // The labels are hidden and later revealed only when page 1 is the page shown.
    if (palette_.Palette_GetCurrent(1) == 1) {
        form_.setVisible(GUI1WelcomeLabel, false);
        form_.setVisible(GUI1IntroLabel, false);
        form_.setVisible(GUI1NextLabel, false);
    }
    // Button states are saved so they can be restored once the buttons have been disabled for the
    // animation.
    const bool abortEnabled = form_.isEnabled(GUIAbortCommand);
    const bool backEnabled = form_.isEnabled(GUIBackCommand);
    const bool nextEnabled = form_.isEnabled(GUINextCommand);
    const int pageAtStart = CurrentPage;
    form_.setEnabled(GUIAbortCommand, false);
    form_.setEnabled(GUIBackCommand, false);
    form_.setEnabled(GUINextCommand, false);

    // The picture shows black for one second before the teal background.
    canvas_.setBackColour(SetupPicture, kBlack);
    form_.repaint(SetupPicture);
    machine_.clock.sleepMilliseconds(1000);
    canvas_.setBackColour(SetupPicture, kTeal);
    form_.repaint(SetupPicture);

    // The picture's outer size is turned from twips into whole pixels for the copies below.
    const int width =
        static_cast<int>(shared::roundedWhole(static_cast<double>(canvas_.outerWidth(SetupPicture)) / canvas_.twipsPerPixelX()));
    const int height = static_cast<int>(
        shared::roundedWhole(static_cast<double>(canvas_.outerHeight(SetupPicture)) / canvas_.twipsPerPixelY()));

    // The computer drops in from above, 5 pixels a frame.
    for (int y = -135; y <= 100; y += 5) {
        paceFrame(4);
        LastFrameTime = static_cast<float>(machine_.clock.secondsSinceMidnight());
        canvas_.clear(SetupCreationPicture);
        BlitMasked(SetupCreationPicture, 15, y, SetupComputerPicture, SetUpComputerMaskPicture);
        form_.repaint(SetupCreationPicture);
        canvas_.blit(SetupPicture, 0, 0, width, height, SetupCreationPicture, 0, 0, platform::RasterOp::SrcCopy);
        form_.repaint(SetupPicture);
        machine_.windows.processPendingEvents();
    }
    // Then the scene shakes.
    for (int i = 1; i <= 20; ++i) {
        paceFrame(5);
        LastFrameTime = static_cast<float>(machine_.clock.secondsSinceMidnight());
        canvas_.clear(SetupPicture);
        const float r1 = random_.next();
        const float r2 = random_.next();
        canvas_.blit(SetupPicture, 0, 0, width, height, SetupCreationPicture,
                     static_cast<int>(shared::roundedEven(r1 * 10.0f)), static_cast<int>(shared::roundedEven(r2 * 10.0f)),
                     platform::RasterOp::SrcCopy);
        form_.repaint(SetupPicture);
        machine_.windows.processPendingEvents();
    }

    if (palette_.Palette_GetCurrent(1) == 1) {
        // The labels appear 100 ms apart, followed by a 200 ms pause.
        for (platform::ControlId label : {GUI1WelcomeLabel, GUI1IntroLabel, GUI1NextLabel}) {
            machine_.clock.sleepMilliseconds(100);
            form_.setVisible(label, true);
            form_.repaint(label);
        }
        machine_.clock.sleepMilliseconds(200);
    }
    form_.setEnabled(GUIAbortCommand, abortEnabled);
    // A click that reached Next just before the buttons were disabled turns
    // the page while the animation plays; that page set Back and Next for
    // itself, and the states saved for the old page would be wrong there.
    if (CurrentPage == pageAtStart) {
        form_.setEnabled(GUIBackCommand, backEnabled);
        form_.setEnabled(GUINextCommand, nextEnabled);
    }
    AnimationBusy = false;
}

// Draws the sprite at (x, y) with transparency in three raster steps sized by the mask. The sprite
// picture itself is changed by the second step, and a failed step returns false, leaving what has
// been drawn so far.
bool Mfrm::BlitMasked(platform::ControlId destination, int x, int y, platform::ControlId sprite,
                      platform::ControlId mask) {
    const int w = canvas_.pixelWidth(mask);
    const int h = canvas_.pixelHeight(mask);
    // White where the sprite is opaque, in the scene.
    if (!canvas_.blit(destination, x, y, w, h, mask, 0, 0, platform::RasterOp::SrcPaint)) return false;
    // White where the scene shows through, in the sprite.
    if (!canvas_.blit(sprite, 0, 0, w, h, mask, 0, 0, platform::RasterOp::MergePaint)) return false;
    return canvas_.blit(destination, x, y, w, h, sprite, 0, 0, platform::RasterOp::SrcAnd);
}

// ---------------------------------------------------------------- events

void Mfrm::click(platform::ControlId control) {
    // Controls without a handler here are ignored.
    switch (control) {
    case GUINextCommand: GUINextCommand_Click(); break;
    case GUIBackCommand: GUIBackCommand_Click(); break;
    case GUIAbortCommand: GUIAbortCommand_Click(); break;
    case GUI3UserDirBrowseCommand: GUI3UserDirBrowseCommand_Click(); break;
    case SetupPicture: SetupPicture_Click(); break;
    case GUI4InstallCommand: GUI4InstallCommand_Click(); break;
    default: break;
    }
}

void Mfrm::change(platform::ControlId control) {
    if (control == GUI3UserDirText) GUI3UserDirText_Change();
}

// Returns true when the window must stay open: the user declined, or an install run is being
// undone.
bool Mfrm::closeRequested() {
    std::int16_t cancel = 0;
    Form_Unload(cancel);
    return cancel != 0;
}

} // namespace client
