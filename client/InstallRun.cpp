#include "client/InstallRun.h"

#include "client/MfrmMessages.h"
#include "shared/base/PlainFile.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/installfile/InstallFile.h"
#include "shared/system/FreeSpace.h"
#include "shared/system/Paths.h"
#include "shared/system/Rmod.h"
#include "shared/base/TextCase.h"

using namespace shared;

namespace client {

using namespace mfrm;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

InstallRun::InstallRun(platform::Machine& machine, pack::GFSPackmod& packmod, compression::Decompressor& decompressor,
                       compression::RandomGenerator& random, InstallRunView& view, InstallRunFields fields)
    : machine_(machine), packmod_(packmod), decompressor_(decompressor), view_(view), fields_(fields),
      changes_(machine, random) {}

InstallRun::Outcome InstallRun::InstallRun_Run(const std::string& directoryText) {
    if (fields_.RequiredSize > GFFileAccess_GetFreeSpace(machine_, Path_GetRoot(directoryText))) {
        if (machine_.messages.show(Say(TextId::MessageSpaceInsufficient, {{"drive", Path_GetRoot(directoryText)}}),
                                   MessageButtons::YesNo, MessageIcon::Question, SetupTitle()) != MessageResult::Yes)
            return Outcome::SpaceDeclined;
    }
    fields_.TargetDir = directoryText;
    changes_.adoptCreatedFolders(fields_.CreatedFolders);
    view_.showStatus(texts::Text(TextId::Page4Copying));

    // The pack may end the program (its end command, or the user closing
    // the extractor's window): then nothing of the run goes on.
    if (packmod_.GFSPack_ExtractPack(fields_.SetupExePath, fields_.TargetDir, true, this) == pack::AfterRun::EndProgram)
        return undo(Outcome::ProgramEnds);
    if (view_.cancelRequested()) return undo(Outcome::Cancelled);
    view_.statusPause(500);
    view_.showStatus(texts::Text(TextId::Page4Decompressing));

    // A file the pack could not write leaves the installation incomplete:
    // it fails like a missing file.
    bool failed = packmod_.GFSPack_ExtractionFailed() || !scriptInPlace();
    if (failed) {
        // nothing more to read: the failure message follows
    } else if (shared::isPlainFile(machine_.files, fields_.InstallFilePath)) {
        std::string temporary;
        if (!scriptSettled_) decompressor_.GFCompression_DecompressFile(fields_.InstallFilePath, false, temporary);
        const InstallFileStatus read = InstallFile_Read(machine_, fields_.InstallFilePath, fields_.Script);
        failed = InstallRun_DecompressFiles(fields_.Script.Files);
        // A damaged script lists too little (or nothing): what it names may
        // be in place, but the application is not installed whole.
        if (read == InstallFileStatus::NotAnInstallFile || read == InstallFileStatus::CutShort ||
            read == InstallFileStatus::TextNotUtf8)
            failed = true;
        if (!failed && !view_.cancelRequested()) failed = !putFilesInPlace();
        view_.statusPause(500);
    } else {
        machine_.messages.show(Say(TextId::MessageScriptNotFound, {{"path", fields_.InstallFilePath}}),
                               MessageButtons::Ok, MessageIcon::Exclamation,
                               texts::Text_TitleOr(TextId::MessageTitle, machine_.processes.program().applicationTitle));
        failed = true;
    }
    if (view_.cancelRequested()) return undo(Outcome::Cancelled);
    if (failed) return fail();

    view_.showStatus(texts::Text(TextId::Page4Registry));
    view_.statusPause(500);
    InstallRun_CreateRegistryEntries(fields_.Script.RegistryEntries);
    changes_.keep();
    fields_.CreatedFolders = changes_.createdFolders();
    return Outcome::Installed;
}

bool InstallRun::scriptInPlace() {
    return !changes_.stagedNameOf(fields_.InstallFilePath) ||
           changes_.putInPlace(fields_.InstallFilePath) == InstallChanges::Placement::Done;
}

InstallRun::Outcome InstallRun::undo(Outcome outcome) {
    changes_.rollback();
    fields_.CreatedFolders.clear();
    view_.note("Undone", "every change of the install run");
    return outcome;
}

InstallRun::Outcome InstallRun::fail() {
    const std::string message = InstallFailure_Message(changes_.failure());
    undo(Outcome::Failed);
    machine_.messages.show(message, MessageButtons::Ok, MessageIcon::Exclamation, SetupTitle());
    return Outcome::Failed;
}

bool InstallRun::InstallRun_DecompressFiles(const std::vector<FileEntry>& files) {
    // The first file that fails ends the loop: the run is undone after it,
    // so decoding the others (on a full disk, failing one by one) is waste.
    const std::size_t count = files.size();
    for (std::size_t i = 1; i <= count; ++i) {
        view_.showFileProgress(i, count);
        if (view_.cancelRequested()) return true;
        const std::string path = packmod_.GFSPack_ExpandPath(files[i - 1].FilePath);
        const auto staged = changes_.stagedNameOf(path);
        // Not in the pack: only a file already there will do. Damaged data
        // fails the installation like a missing file. A file decoded as it
        // was written, or one that is no compressed file, is done already.
        std::string temporary;
        const bool ok = staged ? changes_.stagedDecoded(path) ||
                                     decompressor_.GFCompression_DecompressFile(*staged, false, temporary)
                               : shared::isPlainFile(machine_.files, path);
        if (!ok) {
            view_.note("Not written", path);
            return true;
        }
    }
    return false;
}

bool InstallRun::putFilesInPlace() {
    for (const std::string& target : changes_.stagedTargets()) {
        for (;;) {
            const InstallChanges::Placement placed = changes_.putInPlace(target);
            if (placed == InstallChanges::Placement::Done) break;
            if (placed == InstallChanges::Placement::Failed) {
                view_.note("Not written", target);
                return false;
            }
            // Held by a running program: the user may close it and retry.
            if (machine_.messages.show(FileInUseQuestion(target), MessageButtons::RetryCancel,
                                       MessageIcon::Exclamation, SetupTitle()) != MessageResult::Retry) {
                changes_.noteFailure(target, platform::FileError::InUse);
                view_.note("Not written", target);
                return false;
            }
        }
    }
    return true;
}

void InstallRun::InstallRun_CreateRegistryEntries(std::vector<RegistryEntry>& entries) {
    // An Apps & Features entry named by the script gets the values that only
    // this install knows; they join the list, so that the log records them
    // and the uninstaller removes the whole key.
    if (const auto key = AppsEntry_KeyOfScript(entries)) {
        const std::string program = packmod_.GFSPack_ExpandPath(fields_.Script.Application.ProgramPath);
        const auto added = AppsEntry_InstallEntries(*key, fields_.TargetDir, program, AppsEntry_RootOfScript(entries));
        entries.insert(entries.end(), added.begin(), added.end());
    }
    for (const RegistryEntry& entry : entries)
        changes_.setRegistryValue(entry.RootKey, entry.KeyPath, entry.ValueName, entry.ValueData,
                                  AppsEntry_IsNumberValue(entry) ? kRegistryDword : kRegistryString);
}

bool InstallRun::isScript(const std::string& target) const {
    return shared::equalsIgnoringCase(target, fields_.InstallFilePath);
}

std::unique_ptr<platform::OutputFile> InstallRun::stageFile(const std::string& target, std::string& temporary) {
    auto file = changes_.stageFile(target, temporary);
    if (!file) {
        view_.note("Not written", target);
        return nullptr;
    }
    // The script is always decompressed, a file only when the script lists
    // it: one that comes before the script is decompressed in place later.
    const bool decode = isScript(target) || isListed(shared::toUpper(target));
    stagedForm_ = compression::DecodingFile::Form::Plain;
    return std::make_unique<compression::DecodingFile>(decompressor_, std::move(file), decode, &stagedForm_);
}

bool InstallRun::fileStaged(const std::string& target, const std::string& temporary,
                            std::unique_ptr<platform::OutputFile> file) {
    const bool settled = stagedForm_ != compression::DecodingFile::Form::Kept;
    const bool script = isScript(target);
    // A file nothing is left to do for goes to its name at once, while its
    // folder holds few names to look through. The script waits: it is read
    // under its temporary name first, and put in place when the pack is done.
    if (!changes_.fileStaged(target, temporary, std::move(file), settled, settled && !script)) {
        view_.note("Not written", target);
        return false;
    }
    if (script) {
        scriptSettled_ = settled;
        listed_.clear();
        if (settled) learnListedFiles(temporary);
    }
    return true;
}

namespace {

// The script is read ahead of its time without a word: the run reads it
// again, and says what it finds, once the pack is unpacked.
class NoMessages final : public platform::MessageBoxes {
public:
    platform::MessageResult show(const std::string&, MessageButtons, MessageIcon, const std::string&) override {
        return MessageResult::Ok;
    }
};

} // namespace

void InstallRun::learnListedFiles(const std::string& scriptFile) {
    NoMessages quiet;
    platform::Machine silent{machine_.files,    machine_.drives, machine_.registry,  machine_.shell,
                             quiet,             machine_.clock,  machine_.processes, machine_.windows};
    InstallScript script;
    InstallFile_Read(silent, scriptFile, script);
    for (const FileEntry& entry : script.Files)
        listed_.push_back(shared::toUpper(packmod_.GFSPack_ExpandPath(entry.FilePath)));
    nextListed_ = 0;
}

bool InstallRun::isListed(const std::string& key) {
    // The pack usually carries the files in the script's order: the search
    // starts behind the last one found, and one step finds the next.
    const std::size_t count = listed_.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t i = (nextListed_ + step) % count;
        if (listed_[i] == key) {
            nextListed_ = i + 1;
            return true;
        }
    }
    return false;
}

void InstallRun::fileNotStaged(const std::string& target, const std::string& temporary, platform::FileError cause) {
    changes_.discardStaged(temporary);
    changes_.noteFailure(target, cause);
    view_.note("Not written", target);
}

} // namespace client
