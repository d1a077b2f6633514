#include "client/Unattended.h"

#include "client/MfrmLayout.h"
#include "client/SetupFileCheck.h"
#include "client/pack/Extractor.h"
#include "client/pack/SPACKCfrmLayout.h"
#include "shared/base/PathText.h"
#include "shared/installfile/InstallLog.h"
#include "shared/system/TargetDir.h"
#include "shared/unattended/LoggingMachine.h"
#include "shared/unattended/Windowless.h"

namespace client {

namespace {

// The install run with no one to watch it: no texts, pauses or bar; the
// thread's pending events still run between files, as with the window.
class QuietRunView final : public InstallRunView {
public:
    QuietRunView(platform::Machine& machine, shared::ActionLog& log) : machine_(machine), log_(log) {}
    void showStatus(const std::string&) override {}
    void statusPause(std::uint32_t) override {}
    void showFileProgress(std::size_t, std::size_t) override { machine_.windows.processPendingEvents(); }
    pack::Msg810Receiver* chunkReceiver() override { return nullptr; }
    bool cancelRequested() override { return false; }
    void note(const std::string& kind, const std::string& text) override { log_.write(kind, text); }

private:
    platform::Machine& machine_;
    shared::ActionLog& log_;
};

SetupExitCode finish(shared::ActionLog& log, SetupExitCode code) {
    log.writeResult(static_cast<int>(code), SetupExitCode_Text(code));
    return code;
}

} // namespace

SetupExitCode Setup_RunUnattended(Mfrm& wizard, platform::Machine& machine, pack::GFSPackmod& packmod,
                                  compression::Decompressor& decompressor, shared::ActionLog& log,
                                  shared::LoggedMessageBoxes& boxes) {
    log.setStep("start-up");
    // A relocation would need a folder chosen by the user: its question is
    // answered No.
    if (!wizard.Setup_Prepare()) {
        log.write("Setup", wizard.SetupExePath);
        wizard.Setup_OfferRelocation();
        return finish(log, SetupExitCode::TargetNotUsable);
    }
    log.write("Setup", wizard.SetupExePath);
    log.write("Application", wizard.AppName);
    if (wizard.LoadExtractorForm) wizard.LoadExtractorForm();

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
    boxes.setQuestionAnswer(platform::MessageResult::Yes);
    const bool usable = TargetDir_Validate(machine, wizard.CreationDepth, target, &wizard.CreatedFolders);
    boxes.setQuestionAnswer(platform::MessageResult::No);
    if (!usable) return finish(log, SetupExitCode::TargetNotUsable);
    log.write("Target", target);

    log.setStep("install run");
    QuietRunView view(machine, log);
    InstallRun run(machine, packmod, decompressor, view, wizard.installRunFields());
    switch (run.InstallRun_Run(target)) {
    case InstallRun::Outcome::Installed: break;
    case InstallRun::Outcome::SpaceDeclined: return finish(log, SetupExitCode::TargetNotUsable);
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

SetupExitCode Setup_MainUnattended(platform::Machine& machine, platform::CodecLibrary* codecLibrary,
                                   const shared::CommandLine& commandLine) {
    shared::ActionLog log;
    // The log's own path is the caller's to choose: it is written where the
    // command line says.
    if (commandLine.logPath && !log.open(machine.files, *commandLine.logPath)) return SetupExitCode::BadCommandLine;
    if (!commandLine.valid()) {
        log.write("Error", "command line: " + commandLine.error);
        return finish(log, SetupExitCode::BadCommandLine);
    }
    // A damaged setup file installs nothing, as with the window.
    if (!Setup_SetupFileIsWhole(machine)) {
        log.write("Error", kSetupFileDamagedText);
        return finish(log, SetupExitCode::SetupFileDamaged);
    }

    shared::LoggedMessageBoxes boxes(log, nullptr);
    shared::LoggingMachine logged(machine, log, boxes, false);
    platform::Machine& quiet = logged.machine();

    shared::WindowlessForm form(MfrmLayout());
    shared::WindowlessCanvas canvas;
    shared::WindowlessForm extractorForm(pack::SPACKCfrm_Layout());
    compression::RandomGenerator random;
    pack::GFSPackmod packmod(quiet, extractorForm);
    compression::Decompressor decompressor(quiet, random, codecLibrary);
    // Nothing ends the program from inside: the run returns its code.
    Mfrm wizard(form, canvas, quiet, random, packmod, decompressor, [] {});
    wizard.LoadExtractorForm = [&packmod] { packmod.load(); };
    if (commandLine.targetDir) wizard.CommandLineTargetDir = *commandLine.targetDir;
    wizard.StatusPauses = false;
    return Setup_RunUnattended(wizard, quiet, packmod, decompressor, log, boxes);
}

std::string Setup_UsageText(const std::string& error) {
    return "Sorry, the command line is not understood: " + error + "\r\n\r\n" +
           "Setup takes these switches:\r\n"
           "/S\tinstall without any window or question\r\n"
           "/LOG=file\twrite what Setup does to a text file\r\n"
           "/D=folder\tinstall into this folder (it comes last)";
}

} // namespace client
