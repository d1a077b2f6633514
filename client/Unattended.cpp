#include "client/Unattended.h"

#include "client/MfrmLayout.h"
#include "client/MfrmMessages.h"
#include "client/SetupFileCheck.h"
#include "client/pack/Extractor.h"
#include "client/pack/SPACKCfrmLayout.h"
#include "shared/base/PathText.h"
#include "shared/installfile/InstallLog.h"
#include "shared/system/TargetDir.h"
#include "shared/unattended/Windowless.h"

namespace client {

namespace {

// The install run with no one to watch it: no texts, pauses or bar; the
// thread's pending events still run between files, as with the window, but
// only every few files: with no window to repaint, each look at the queue
// would cost a small file's time again.
class QuietRunView final : public InstallRunView {
public:
    static constexpr std::size_t kFilesPerEventRun = 16;

    QuietRunView(platform::Machine& machine, shared::ActionLog& log) : machine_(machine), log_(log) {}
    void showStatus(const std::string&) override {}
    void statusPause(std::uint32_t) override {}
    void showFileProgress(std::size_t number, std::size_t count) override {
        if (number % kFilesPerEventRun == 1 || number == count) machine_.windows.processPendingEvents();
    }
    pack::Msg810Receiver* chunkReceiver() override { return nullptr; }
    bool cancelRequested() override { return false; }
    void note(const std::string& kind, const std::string& text) override { log_.write(kind, text); }

private:
    platform::Machine& machine_;
    shared::ActionLog& log_;
};

// The end of the run: its front door writes the result line.
SetupExitCode finish(shared::ActionLog&, SetupExitCode code) { return code; }

} // namespace

SetupExitCode Setup_RunUnattended(Mfrm& wizard, platform::Machine& machine, pack::GFSPackmod& packmod,
                                  compression::Decompressor& decompressor, shared::ActionLog& log,
                                  shared::LoggedMessageBoxes& boxes) {
    log.setStep("start-up");
    // A relocation would need a folder chosen by the user: a write-protected
    // setup folder is worked around in a private folder, without a question.
    const Mfrm::PrepareOutcome prepared = wizard.Setup_Prepare(false);
    log.write("Setup", wizard.SetupExePath);
    if (prepared != Mfrm::PrepareOutcome::Ready) {
        wizard.Setup_ReportNoWorkFolder();
        return finish(log, SetupExitCode::TargetNotUsable);
    }
    log.write("Application", wizard.AppName);
    if (wizard.LoadExtractorForm) wizard.LoadExtractorForm();
    if (!wizard.Setup_CheckMachineRights()) return finish(log, SetupExitCode::TargetNotUsable);

    // An older version over a newer one only when the command line allows it.
    if (wizard.Setup_IsOlderThanInstalled() && !wizard.AllowDowngrade) {
        log.write("Error", "a newer version (" + wizard.Setup_FindInstalled()->version + ") is installed in " +
                               wizard.Setup_FindInstalled()->folder);
        return finish(log, SetupExitCode::OlderThanInstalled);
    }

    // Page 3: the folder is created, or used when it exists, without a
    // question: naming it on the command line (or asking for no window at
    // all) is the consent the wizard would ask for.
    log.setStep("target folder");
    const std::string target = shared::withBackslash(wizard.Setup_ProposedTargetDir());
    if (const auto installedIn = wizard.Setup_InstalledElsewhere(target)) {
        log.write("Error", mfrm::InstalledElsewhereText(wizard.AppName, *installedIn));
        return finish(log, SetupExitCode::TargetNotUsable);
    }
    boxes.setQuestionAnswer(platform::MessageResult::Yes);
    const bool usable = TargetDir_Validate(machine, wizard.CreationDepth, target, &wizard.CreatedFolders);
    boxes.setQuestionAnswer(platform::MessageResult::No);
    if (!usable) return finish(log, SetupExitCode::TargetNotUsable);
    log.write("Target", target);

    log.setStep("install run");
    QuietRunView view(machine, log);
    InstallRun run(machine, packmod, decompressor, wizard.random(), view, wizard.installRunFields());
    switch (run.InstallRun_Run(target)) {
    case InstallRun::Outcome::Installed: break;
    case InstallRun::Outcome::SpaceDeclined:
        // The program ends here: the target folder it made for nothing goes.
        InstallChanges_RemoveFolders(machine.files, wizard.CreatedFolders);
        return finish(log, SetupExitCode::TargetNotUsable);
    case InstallRun::Outcome::Failed:
    case InstallRun::Outcome::Cancelled:
    case InstallRun::Outcome::ProgramEnds:
        // The script stays behind only when the run failed; the wizard
        // removes it when it ends.
        shared::File_DeleteIfPresent(machine, wizard.InstallFilePath);
        return finish(log, SetupExitCode::InstallRunFailed);
    }

    // Page 5 left forward with what it proposes.
    log.setStep("shortcuts and install log");
    Mfrm::ShortcutChoices choices = wizard.Shortcuts_Proposed();
    Mfrm::ShortcutsOutcome outcome = wizard.Shortcuts_Install(choices);
    if (outcome == Mfrm::ShortcutsOutcome::StayOnPage) {
        // A proposed folder name the page refuses: no Start-menu folder,
        // the rest as proposed.
        choices.startMenuFolder = false;
        wizard.Shortcuts_Install(choices);
        outcome = Mfrm::ShortcutsOutcome::Incomplete;
    }
    return finish(log, outcome == Mfrm::ShortcutsOutcome::Complete ? SetupExitCode::Installed
                                                                   : SetupExitCode::LogOrShortcutsFailed);
}

shared::ProgramDoor Setup_ProgramDoor() {
    return {"Setup", true,
            "/S\tinstall without any window or question\r\n"
            "/LOG=file\twrite what Setup does to a text file\r\n"
            "/DOWNGRADE\tinstall over a newer version without asking\r\n"
            "/D=folder\tinstall into this folder (it comes last)",
            false, [](int code) { return SetupExitCode_Text(static_cast<SetupExitCode>(code)); }};
}

std::optional<int> Setup_CheckAtDoor(platform::Machine& machine) {
    // A damaged setup file installs nothing.
    if (Setup_VerifySetupFile(machine)) return std::nullopt;
    return static_cast<int>(SetupExitCode::SetupFileDamaged);
}

SetupExitCode Setup_MainUnattended(platform::Machine& machine, platform::CodecLibrary* codecLibrary,
                                   const shared::CommandLine& commandLine) {
    WorkFolder work(machine);
    shared::ProgramFrontDoor door(work.machine(), Setup_ProgramDoor(), commandLine);
    return Setup_MainUnattended(door, work, codecLibrary);
}

SetupExitCode Setup_MainUnattended(shared::ProgramFrontDoor& door, WorkFolder& work,
                                   platform::CodecLibrary* codecLibrary) {
    if (const auto code = door.open(Setup_CheckAtDoor)) return static_cast<SetupExitCode>(*code);
    platform::Machine& quiet = door.machine();

    shared::WindowlessForm form(MfrmLayout());
    shared::WindowlessCanvas canvas;
    shared::WindowlessForm extractorForm(pack::SPACKCfrm_Layout());
    compression::RandomGenerator random;
    pack::GFSPackmod packmod(quiet, extractorForm);
    compression::Decompressor decompressor(quiet, random, codecLibrary);
    // Nothing ends the program from inside: the run returns its code.
    Mfrm wizard(form, canvas, quiet, random, packmod, decompressor, [] {});
    wizard.LoadExtractorForm = [&packmod] { packmod.load(); };
    if (door.commandLine().targetDir) wizard.CommandLineTargetDir = *door.commandLine().targetDir;
    wizard.AllowDowngrade = door.commandLine().allowDowngrade;
    wizard.StatusPauses = false;
    wizard.WorkFiles = &work;
    const SetupExitCode code = Setup_RunUnattended(wizard, quiet, packmod, decompressor, door.log(), door.boxes());
    work.clear();
    return static_cast<SetupExitCode>(door.close(static_cast<int>(code)));
}

} // namespace client
