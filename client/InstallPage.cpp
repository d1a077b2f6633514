// Page 4 around the install run: the buttons closed while it works, its
// status texts and progress bar, the way on after it (page 5 after a
// success, page 4 with every way open after a failure), and Abort while it
// works, which undoes the run before the program ends.
#include "client/Mfrm.h"

#include "client/MfrmControls.h"
#include "client/MfrmMessages.h"
#include "client/pack/PackLayout.h"
#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"

namespace client {

using namespace mfrm;

namespace {

// The run's own bar name; page 4's set-up draws under another one.
constexpr char kRunBar[] = "GUI4ProgressBarPicture";

} // namespace

void Mfrm::statusPause(std::uint32_t ms) {
    if (StatusPauses) machine_.clock.sleepMilliseconds(ms);
}

void Mfrm::showStatus(const std::string& status) {
    form_.setText(GUI4ProgressLabel, status);
    form_.repaint(GUI4ProgressLabel);
}

void Mfrm::showFileProgress(std::size_t number, std::size_t count) {
    progressBar_.GFProgressBar_Draw(kRunBar, GUI4ProgressBarPicture,
                                    static_cast<float>(number) / static_cast<float>(count) * 100.0f);
    machine_.windows.processPendingEvents();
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
    if (Setup_IsOlderThanInstalled() && !AllowDowngrade &&
        ask(OlderVersionQuestion(AppName, Setup_FindInstalled()->version, carriedVersion_),
            platform::MessageButtons::YesNo, platform::MessageIcon::Question) != platform::MessageResult::Yes)
        return;
    form_.setEnabled(GUIBackCommand, false);
    form_.setEnabled(GUI4InstallCommand, false);
    PackLength = packLengthOfSetupFile();
    runActive_ = true;
    runCancelRequested_ = false;
    InstallRun run(machine_, packmod_, decompressor_, random_, *this, installRunFields());
    const InstallRun::Outcome outcome = run.InstallRun_Run(form_.text(GUI3UserDirText));
    runActive_ = false;
    form_.setEnabled(GUIBackCommand, true);
    form_.setEnabled(GUI4InstallCommand, true);

    switch (outcome) {
    case InstallRun::Outcome::SpaceDeclined: return;
    case InstallRun::Outcome::Cancelled:
        exitCode_ = SetupExitCode::Cancelled;
        endNow();
        return;
    case InstallRun::Outcome::ProgramEnds:
        exitCode_ = SetupExitCode::InstallRunFailed;
        endProgram_();
        return;
    case InstallRun::Outcome::Failed:
    case InstallRun::Outcome::Installed: {
        const bool installed = outcome == InstallRun::Outcome::Installed;
        runFailed_ = !installed;
        if (!installed) exitCode_ = SetupExitCode::InstallRunFailed;
        showStatus(texts::Text(installed ? TextId::Page4Finished : TextId::Page4Error));
        statusPause(250);
        LastPage = 7;
        form_.setEnabled(GUINextCommand, true);
        if (!installed) return;
        GUINextCommand_Click();
        return;
    }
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
