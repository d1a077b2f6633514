// The setup wizard form: start-up, the six pages and their navigation, the
// target directory page, the install run, the shortcuts and finish pages,
// abort, and the welcome animation. It
// reaches the window only through platform::Form and platform::Canvas and the
// machine through platform::Machine, so it runs the same against the Win32
// layer and against in-memory controls.
#pragma once

#include "client/GFPalette.h"
#include "client/GFProgressBar.h"
#include "client/InstallRun.h"
#include "client/Upgrade.h"
#include "client/SetupExitCode.h"
#include "client/WorkFolder.h"
#include "client/compression/TempFiles.h"
#include "client/compression/Compression.h"
#include "client/pack/Extractor.h"
#include "shared/installfile/InstallScript.h"
#include "shared/platform/Canvas.h"
#include "shared/platform/Forms.h"
#include "shared/platform/Platform.h"
#include "shared/system/DirectoryCreation.h"
#include "shared/system/ShellLinks.h"
#include "shared/texts/Texts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace client {

// The wizard is the owner the pack extractor reports its copied chunks to.
class Mfrm : public platform::FormEvents, public pack::PackOwner, public pack::Msg810Receiver, public InstallRunView {
public:
    // The integer type of the extractor's progress call.
    using Msg810Int = std::int64_t;

    // endProgram ends the process at once; it does not return in the real
    // program. The extractor module and the decompressor are the program's
    // own, shared with nobody else.
    Mfrm(platform::Form& form, platform::Canvas& canvas, platform::Machine& machine, compression::RandomGenerator& random,
         pack::GFSPackmod& packmod, compression::Decompressor& decompressor, std::function<void()> endProgram);

    // ---- state of the form
    std::int16_t CurrentPage = 1;
    std::int16_t PreviousPage = 0;
    std::int16_t FirstPage = 1;
    std::int16_t LastPage = 3;
    std::string SetupDir;           // ends in "\"
    std::string SetupExePath;
    // Where the pack's files for the setup's own folder go (Install.dat):
    // SetupDir or a private folder (client/WorkFolder.h); ends in "\".
    std::string WorkDir;
    std::string TargetDir;          // empty until the install run starts
    std::string InstallFilePath;
    std::string UninstallFilePath;
    std::string AppName;
    std::int32_t RequiredSize = 0;  // bytes
    // 64-bit: a pack over 2 GB must not wrap the running total negative.
    std::int64_t ExtractedBytes = 0;
    // Bytes of the setup file behind its program part: what the progress
    // percentage of the extraction measures against. Set when a run starts.
    std::int64_t PackLength = 0;
    shared::InstallScript Script;
    std::string RecordKey;
    bool AnimationBusy = false;
    std::int16_t AnimationRuns = 0;
    float LastFrameTime = 0;
    shared::DirectoryCreationDepth CreationDepth;
    // The folders this installation created (absolute, each ending with
    // "\", parents first): the target folder's missing levels and the
    // run's subfolders. The install log records them, so that the
    // uninstaller clears only folders that did not exist before.
    std::vector<std::string> CreatedFolders;
    // Lines for the run's log (/LOG=): kind and text; unset: no log.
    std::function<void(const std::string&, const std::string&)> LogNote;

    GFPalette& palette() { return palette_; }
    GFProgressBar& progressBar() { return progressBar_; }
    // The program's one generator.
    compression::RandomGenerator& random() { return random_; }

    // Loads the hidden pack-extractor form (start-up step 6); set by the
    // program once that form exists.
    std::function<void()> LoadExtractorForm;
    // The install run's pauses that let the user read its status texts;
    // off when no one sees them.
    bool StatusPauses = true;
    // The target folder the command line gave (/D=); empty: the usual proposal.
    std::string CommandLineTargetDir;
    // An older version may be installed over a newer one without asking.
    bool AllowDowngrade = false;
    // Where the setup may unpack, set by the program before Form_Load; the
    // wizard's machine must be this folder's machine().
    WorkFolder* WorkFiles = nullptr;

    // What the program returns when it ends now.
    SetupExitCode exitCode() const { return exitCode_; }

    // ---- start-up
    enum class LoadOutcome { WizardShown, ProgramEnds };
    LoadOutcome Form_Load();
    // The start-up's steps before any window: paths, the write test of the
    // setup directory, the folder to unpack into (WorkDir, with
    // InstallFilePath and UninstallFilePath in it), the configuration
    // records. offerRelocation: a write-protected setup directory first
    // offers to copy the setup program elsewhere (with a window). Relocated:
    // a copy was started; NoWorkFolder: there is no folder to unpack into
    // (nothing after the choice has run).
    enum class PrepareOutcome { Ready, Relocated, NoWorkFolder };
    PrepareOutcome Setup_Prepare(bool offerRelocation);
    // The box that says why the setup cannot go on without a work folder.
    void Setup_ReportNoWorkFolder();
    void Setup_InitPaths();
    bool Setup_IsSetupDirWritable();
    // True when a copy of the setup program was started elsewhere.
    bool Setup_OfferRelocation();
    void Setup_InitTexts();
    void Setup_BuildPalettes();

    // ---- pages and navigation
    bool Wizard_SwitchPage(std::int16_t oldPage, std::int16_t newPage);
    void GUINextCommand_Click();
    void GUIBackCommand_Click();
    void GUIAbortCommand_Click();
    // Cancel non-zero on entry: end without asking. Non-zero on return: keep
    // the window open.
    void Form_Unload(std::int16_t& Cancel);

    // ---- page 3, target directory
    void TargetDirPage_Enter();
    // The folder page 3 proposes: the command line's, the folder of an
    // installed version, or Program Files\AppName\ (the user's own
    // programs folder instead when this user cannot make folders in
    // Program Files and the setup is not one for all users).
    std::string Setup_ProposedTargetDir();
    // Whether the carried script installs for all users of the machine.
    bool Setup_IsMachineScope();
    // For a setup for all users: false, having said why, when this process
    // cannot write Program Files or the machine's part of the registry.
    bool Setup_CheckMachineRights();
    // The installed version of this application, looked up once.
    const std::optional<InstalledApplication>& Setup_FindInstalled();
    // Whether this setup's version is older than the installed one.
    bool Setup_IsOlderThanInstalled();
    // The folder of the installed version when `target` is another one and
    // that installation is still there (its install log): one application,
    // one installation, so that its entry never loses a copy.
    std::optional<std::string> Setup_InstalledElsewhere(const std::string& target);
    bool TargetDirPage_Leave();  // true: stay on page 3
    void GUI3UserDirBrowseCommand_Click();
    void GUI3UserDirText_Change();

    // ---- page 4, install
    void InstallPage_Enter();
    // "Install now": the run (client/InstallRun.h) with page 4's feedback;
    // on success the wizard moves to page 5, after a failure it stays.
    void GUI4InstallCommand_Click();
    // The fields the install run reads and fills.
    InstallRunFields installRunFields() {
        return {SetupExePath, InstallFilePath, RequiredSize, TargetDir, Script, CreatedFolders};
    }
    void SPackC_ReceiveMsg810Info(const std::string& targetPath, Msg810Int itemSize, Msg810Int chunkPosition,
                                  Msg810Int chunkLength) override;
    pack::Msg810Receiver* progressReceiver() override { return this; }
    // Whether the last install run failed (and was undone).
    bool installRunFailed() const { return runFailed_; }

    // ---- InstallRunView: page 4 while the run works
    void showStatus(const std::string& text) override;
    void statusPause(std::uint32_t ms) override;
    void showFileProgress(std::size_t number, std::size_t count) override;
    pack::Msg810Receiver* chunkReceiver() override { return this; }
    bool cancelRequested() override { return runCancelRequested_; }
    void note(const std::string& kind, const std::string& text) override {
        if (LogNote) LogNote(kind, text);
    }

    // ---- page 5, shortcuts
    void ShortcutsPage_Enter();
    bool ShortcutsPage_Leave();  // true: stay on page 5
    // What page 5 shows before the user changes anything, or what the user chose.
    struct ShortcutChoices {
        bool startMenuFolder = false;
        std::string folderName;
        bool desktopShortcut = false;
    };
    ShortcutChoices Shortcuts_Proposed() const;
    enum class ShortcutsOutcome { StayOnPage, Complete, Incomplete };
    // Leaving page 5 forward: the Start-menu folder, the shortcuts, the
    // install log. Incomplete: a folder, shortcut or the log not written.
    ShortcutsOutcome Shortcuts_Install(const ShortcutChoices& choices);
    bool StartMenuFolder_Create(const std::string& name);  // true: stay on page 5
    static bool StartMenuFolder_IsValidName(const std::string& name);
    // True when every shortcut was created.
    bool Shortcuts_Create(const std::vector<shared::ShortcutEntry>& shortcuts, const std::string& folderName);
    // Whose Start menu and desktop get the shortcuts.
    shared::LinkOwner Shortcuts_Owner() const;

    // ---- page 6, finish
    void FinishPage_Enter();
    bool FinishPage_Leave();  // true: stay on page 6

    // ---- welcome animation
    void SetupPicture_Click();
    void PlayWelcomeAnimation();
    bool BlitMasked(platform::ControlId destination, int x, int y, platform::ControlId sprite,
                    platform::ControlId mask);

    // ---- platform::FormEvents
    void click(platform::ControlId control) override;
    void change(platform::ControlId control) override;
    bool closeRequested() override;

private:
    // The link details of a script's shortcut to `target` (expanded).
    platform::ShellLinkDetails shortcutDetails(const shared::ShortcutEntry& shortcut, const std::string& target);
    bool leavePage(std::int16_t page);  // true: cancel
    void enterPage(std::int16_t page);
    bool LicensePage_Leave();
    void paceFrame(int budget);
    platform::MessageResult ask(const std::string& text, platform::MessageButtons buttons,
                                platform::MessageIcon icon, const std::string& title);
    // Asked under the setup's title.
    [[gnu::noinline]] platform::MessageResult ask(const std::string& text, platform::MessageButtons buttons,
                                                  platform::MessageIcon icon);
    [[gnu::noinline]] platform::MessageResult ask(texts::TextId text, platform::MessageButtons buttons,
                                                  platform::MessageIcon icon);
    // A control's text from the table, likewise.
    [[gnu::noinline]] void showText(platform::ControlId control, texts::TextId text);
    // The same with the application's name for {name}.
    [[gnu::noinline]] void showNamedText(platform::ControlId control, texts::TextId text);
    // A text of the table: one call here builds and drops it for every caller.
    [[gnu::noinline]] platform::MessageResult ask(texts::TextId text, platform::MessageButtons buttons,
                                                  platform::MessageIcon icon, const std::string& title);
    bool movingForward() const { return CurrentPage > PreviousPage; }
    std::int64_t packLengthOfSetupFile();
    // Hides the window, deletes the script and ends the program.
    void endNow();
    // The install log in the target folder when it is this application's.
    bool previousInstallLog(shared::InstallScript& log);
    void removeFilesLeftBehind(const shared::InstallScript& oldLog);

    platform::Form& form_;
    platform::Canvas& canvas_;
    platform::Machine& machine_;
    compression::RandomGenerator& random_;
    pack::GFSPackmod& packmod_;
    compression::Decompressor& decompressor_;
    std::function<void()> endProgram_;
    GFPalette palette_;
    GFProgressBar progressBar_;
    SetupExitCode exitCode_ = SetupExitCode::Cancelled;
    bool startMenuFolderFailed_ = false;
    bool runActive_ = false;
    bool runCancelRequested_ = false;
    bool runFailed_ = false;
    bool installedLookedUp_ = false;
    std::optional<InstalledApplication> installed_;
    std::string carriedVersion_;
    bool carriedMachineScope_ = false;
};

} // namespace client
