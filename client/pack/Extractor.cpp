#include "client/pack/Extractor.h"

#include "shared/base/Crc32c.h"
#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pack {
namespace {

using shared::endsWithBackslash;
using shared::isPlainFile;
using shared::toUpper;

} // namespace

SPACKCfrm::SPACKCfrm(platform::Machine& machine, platform::Form& form, ExtractorSettings settings)
    : machine_(machine), form_(form), settings_(std::move(settings)) {}

std::string SPACKCfrm::decoded(const char* scrambled) const { return Record_Decode(scrambled, PackKey_); }

void SPACKCfrm::SPackC_SetKey() { PackKey_ = stored::kPackKey; }

AfterRun SPACKCfrm::Form_Load() {
    SPackC_SetKey();
    const platform::ProgramInfo program = machine_.processes.program();
    ExtractorDir_ = shared::withBackslash(program.directory);
    CommandLineTail_ = program.commandLineTail;
    AccessGranted_ = false;
    WindowCloseStatus_ = -1;
    SPackC_InitSystemFolders();
    if (program.applicationTitle == kStandAloneTitle) {
        SPackC_ProcessPack(ExtractorDir_ + program.baseName + ".EXE", 1, "", "");
        Form_Unload();
    }
    return endRequested_ ? AfterRun::EndProgram : AfterRun::Continue;
}

void SPACKCfrm::Form_Unload() { endRequested_ = true; }
void SPACKCfrm::Form_Terminate() { Form_Unload(); }
void SPACKCfrm::c1_Click() { OkClicked_ = true; }

void SPACKCfrm::click(platform::ControlId control) {
    if (control == c1) c1_Click();
}

bool SPACKCfrm::closeRequested() {
    Form_Unload();
    return true;
}

AfterRun SPACKCfrm::SPackC_ExtractPack(const std::string& packPath, const std::string& targetDir, bool overwrite,
                                       PackOwner* owner, const std::string& itemFilter,
                                       const std::string& itemOutputPath) {
    if (!targetDir.empty()) TargetDir_ = targetDir;
    OverwriteExisting_ = overwrite;
    Owner_ = owner;
    extractionFailed_ = false;
    filesNotWritten_ = false;
    return SPackC_ProcessPack(packPath, 1, itemFilter, itemOutputPath);
}

AfterRun SPACKCfrm::SPackC_ProcessPack(const std::string& packPath, std::int32_t startPosition,
                                       const std::string& itemFilter, const std::string& itemOutputPath) {
    activePacks_.clear();
    nestedRuns_ = 0;
    runaway_ = false;
    return processPack(packPath, startPosition, itemFilter, itemOutputPath, 0);
}

AfterRun SPACKCfrm::processPack(const std::string& packPath, std::int32_t startPosition,
                                const std::string& itemFilter, const std::string& itemOutputPath, int depth) {
    auto outcome = [this] { return endRequested_ ? AfterRun::EndProgram : AfterRun::Continue; };
    if (endRequested_) return outcome();

    Run run;
    run.packPath = packPath;
    run.depth = depth;
    PackWalk walk(machine_.files, packPath, startPosition, PackKey_);
    // The single-file filter passes the end record over like every record
    // that is not a WriteFile, so its walk goes on behind it.
    if (!itemFilter.empty()) walk.goBeyondEnd();
    if (walk.markerAt() == 0) return outcome();
    run.reader = walk.reader();
    // A pack already being processed is not entered again, however it is
    // named (any start position before its marker finds the same pack).
    const auto self = std::make_pair(toUpper(packPath), walk.markerAt());
    if (std::find(activePacks_.begin(), activePacks_.end(), self) != activePacks_.end()) return outcome();
    // Runs nest: the innermost ends first, so the list is a stack.
    activePacks_.push_back(self);
    struct Leave {
        std::vector<std::pair<std::string, std::int64_t>>& active;
        ~Leave() { active.pop_back(); }
    } leave{activePacks_};

    while (!endRequested_ && !runaway_ && !extractionFailed_) {
        const std::optional<WalkedRecord> record = walk.next();
        if (!record) break;
        CurrentRecord_ = record->parsed;
        // A FileCheck states the checksum of the WriteFile right behind it.
        const std::optional<FileCheck> fileCheck = std::exchange(run.fileCheck, FileCheck_Of(CurrentRecord_));
        const auto code = static_cast<PackCommand>(CurrentRecord_.Code);
        if (!itemFilter.empty() && code != PackCommand::WriteFile) continue;

        Step step = Step::Next;
        switch (code) {
        case PackCommand::WriteFile:
            step = writeFile(run, *record, fileCheck, itemFilter, itemOutputPath);
            break;
        case PackCommand::RunProgram: {
            const std::string command = SPackC_ExpandPath(CurrentRecord_.Text2);
            if (!command.empty()) startProgram(QuoteProgramOfCommandLine(machine_.files, command));
            break;
        }
        case PackCommand::EndProgram:
            Form_Unload();
            break;
        case PackCommand::RunProgramWithArguments: {
            const std::string command = SPackC_ExpandPath(CurrentRecord_.Text2);
            if (!command.empty()) startProgram(QuoteProgramOfCommandLine(machine_.files, command) + " " + CommandLineTail_);
            break;
        }
        case PackCommand::RemoveFile:
            removeNormalFile(SPackC_ExpandPath(CurrentRecord_.Text2));
            break;
        case PackCommand::CloseWindow:
            closeWindow(CurrentRecord_.Text2);
            break;
        case PackCommand::RemoveFileAfterClose:
            if (WindowCloseStatus_ == 0) removeNormalFile(SPackC_ExpandPath(CurrentRecord_.Text2));
            break;
        case PackCommand::ExtractNestedPack: {
            const std::string nested = SPackC_ExpandPath(CurrentRecord_.Text2);
            if (!isPlainFile(machine_.files, nested)) {
                step = Step::EndRun;
                break;
            }
            if (depth + 1 >= kMaxNesting) break;
            if (++nestedRuns_ > kMaxNestedRuns) {
                runaway_ = true;
                break;
            }
            const auto number = Record_LeadingNumber(CurrentRecord_.Text3);
            const auto start = number ? Record_RoundToInt32(*number) : std::optional<std::int32_t>(0);
            // The nested run has its own position, directory question and
            // user directory; the form's state is shared.
            processPack(nested, start.value_or(0), "", "", depth + 1);
            break;
        }
        case PackCommand::Pause: {
            const double v = Record_LeadingNumber(CurrentRecord_.Text2).value_or(0.0);
            const float seconds = static_cast<float>(v);
            SPackC_Wait(seconds < 1.0f ? 1.0f : seconds > 999.0f ? 999.0f : seconds);
            break;
        }
        default:
            break; // unknown code or invalid record: nothing happens
        }
        if (step == Step::EndRun) break;
    }
    return outcome();
}

SPACKCfrm::Step SPACKCfrm::writeFile(Run& run, const WalkedRecord& record, const std::optional<FileCheck>& check,
                                     const std::string& itemFilter, const std::string& itemOutputPath) {
    // A size that makes the record invalid: nothing is written (the walk
    // goes on right after the record).
    if (record.dataSize < 0) return Step::Next;

    std::string path = CurrentRecord_.Text2;
    if (path.size() >= 2 && path.compare(0, 2, "?\\") == 0) {
        if (!run.DirectoryAsked && userDirectoryPrompt(run) == Step::EndRun) return Step::EndRun;
        path = run.UserDir + path.substr(2);
    }
    SPackC_ExpandPlaceholders(path);

    if (!itemFilter.empty()) {
        if (toUpper(itemFilter) != toUpper(shared::fileNameOfPath(path))) return Step::Next;
        path = itemOutputPath;
    }

    platform::FileSystem& files = machine_.files;
    if (FileStager* stager = Owner_ ? Owner_->fileStager() : nullptr)
        return stageFile(*stager, run, record, check, path);
    if (isPlainFile(files, path) && OverwriteExisting_) {
        // A read-only file is replaced too. One that stays (in use) would
        // be kept in place of the pack's file, and a later run command
        // would start it: the extraction fails instead.
        if (const auto found = files.attributes(path); found && found->readOnly) files.setReadOnly(path, false);
        if (!files.deleteFile(path)) {
            extractionFailed_ = true;
            return Step::EndRun;
        }
    }
    const std::string directory = SPackC_DirectoryOfPath(path);
    if (!directoryExists(directory)) SPackC_CreateDirectoryChain(directory);

    // An existing file that was not deleted is kept and its data passed over.
    if (isPlainFile(files, path)) return Step::Next;

    const bool namesFile = !path.empty() && !endsWithBackslash(path);
    auto out = namesFile ? files.openWrite(path) : nullptr;
    platform::FileError cause = platform::FileError::Other;
    const bool whole = copyData(run, record, check, path, out.get(), cause);
    // A file that could not be created or was cut off (a full disk, a
    // protected folder) is skipped like any failing step, but a cut-off
    // file is not left behind and the caller learns that the pack was not
    // written whole.
    if (namesFile && !whole) {
        if (out) {
            out.reset();
            files.deleteFile(path);
        }
        filesNotWritten_ = true;
    }
    return Step::Next;
}

SPACKCfrm::Step SPACKCfrm::stageFile(FileStager& stager, Run& run, const WalkedRecord& record,
                                     const std::optional<FileCheck>& check, const std::string& path) {
    // A record naming a folder writes nothing, as in place.
    if (path.empty() || endsWithBackslash(path)) return Step::Next;
    std::string temporary;
    auto out = stager.stageFile(path, temporary);
    if (!out) {
        extractionFailed_ = true;
        return Step::EndRun;
    }
    platform::FileError cause = platform::FileError::Other;
    const bool whole = copyData(run, record, check, path, out.get(), cause);
    out.reset();
    if (!whole) {
        stager.fileNotStaged(path, temporary, cause);
        extractionFailed_ = true;
        return Step::EndRun;
    }
    stager.fileStaged(path, temporary);
    return Step::Next;
}

bool SPACKCfrm::copyData(Run& run, const WalkedRecord& record, const std::optional<FileCheck>& check,
                         const std::string& path, platform::OutputFile* out, platform::FileError& cause) {
    platform::FileSystem& files = machine_.files;
    const std::int64_t size = record.dataSize;
    const std::int64_t recordEnd = record.read.recordEnd;
    const std::int64_t dataEnd = recordEnd + size;  // last data byte
    PackReader* pack = run.reader;
    auto* receiver = Owner_ ? Owner_->progressReceiver() : nullptr;
    std::vector<std::uint8_t> block;
    std::int64_t written = 0;
    // The checksum of the bytes as they go out, compared with the record's
    // FileCheck: no file is read back.
    const bool checked = check && check->target == CurrentRecord_.Text2;
    std::uint32_t writtenCrc = 0;
    bool whole = out != nullptr && pack != nullptr;
    // Positions are 1-based; the loop also runs once past the data, so a size
    // that is a multiple of the block (or 0) ends with a call for 0 bytes.
    for (std::int64_t p = recordEnd + 1; p <= dataEnd + 1; p += kCopyBlock) {
        const std::int64_t n = std::min<std::int64_t>(kCopyBlock, dataEnd + 1 - p);
        block.resize(static_cast<std::size_t>(n));
        const std::size_t got = pack ? pack->read(p, block) : 0;
        if (whole && got > 0) {
            const std::span<const std::uint8_t> part(block.data(), got);
            if (checked) writtenCrc = shared::crc32c(part, writtenCrc);
            if (!out->write(part)) {
                cause = files.lastError();
                whole = false;
            }
            written += static_cast<std::int64_t>(got);
        }
        if (receiver) receiver->SPackC_ReceiveMsg810Info(path, size, p, n);
        if (endRequested_ || (Owner_ && Owner_->extractionCancelled())) {
            whole = false;
            break;
        }
    }
    if (out && !out->close() && whole) {
        cause = files.lastError();
        whole = false;
    }
    // A pack that ends early, or data that no longer match the FileCheck
    // stated for them, fail the file like a failed write.
    return whole && written == size && (!checked || writtenCrc == check->crc);
}

void SPACKCfrm::showForm() {
    form_.setVisible(platform::kFormItself, true);
    form_.setEnabled(platform::kFormItself, true);
    form_.repaint(platform::kFormItself);
}

SPACKCfrm::Step SPACKCfrm::userDirectoryPrompt(Run& run) {
    showForm();
    while (!AccessGranted_) {
        form_.setText(platform::kFormItself, "");
        form_.setMaskCharacter(t1, '?');
        form_.setText(l1, decoded(stored::kAccessPromptText) + "...");
        OkClicked_ = false;
        PromptSeconds_ = 0;
        while (!OkClicked_) {
            SPackC_Wait(1.0f);
            if (endRequested_) return Step::EndRun;
            ++PromptSeconds_;
            if (PromptSeconds_ >= 15) return Step::EndRun; // the form stays shown
        }
        const bool granted = form_.text(t1) == Record_Decode(settings_.accessCodeScrambled, PackKey_);
        AccessGranted_ = granted;
        form_.setText(t1, "");
        if (!granted) return Step::EndRun;
        showForm();
    }
    form_.setText(platform::kFormItself, decoded(stored::kExtractorTitle) + " " + "v1.3");
    form_.setMaskCharacter(t1, '\0');
    form_.setText(l1, decoded(stored::kDirectoryPromptText) + ":");
    OkClicked_ = false;
    // No time limit: the user types a directory ending in "\" and presses Ok
    // (in either order once Ok has been pressed).
    while (!(OkClicked_ && endsWithBackslash(form_.text(t1)))) {
        machine_.windows.processPendingEvents();
        if (endRequested_) return Step::EndRun;
        machine_.clock.sleepMilliseconds(10); // do not spin the processor
    }
    run.DirectoryAsked = true;
    run.UserDir = form_.text(t1);
    form_.setVisible(platform::kFormItself, false);
    return Step::Next;
}

void SPACKCfrm::startProgram(const std::string& commandLine) {
    if (!commandLine.empty()) machine_.processes.start(commandLine, true);
}

void SPACKCfrm::removeNormalFile(const std::string& path) {
    if (isPlainFile(machine_.files, path)) machine_.files.deleteFile(path);
}

void SPACKCfrm::closeWindow(const std::string& title) {
    constexpr std::int16_t ignoreCase = 0, contains = -1, askToClose = 0, onlyTest = -1;
    if (SPackC_FindWindowByTitle(title, ignoreCase, contains, askToClose) != -1) {
        WindowCloseStatus_ = -1;
        return;
    }
    for (int test = 0; test < 5; ++test) {
        if (SPackC_FindWindowByTitle(title, ignoreCase, contains, onlyTest) == -1) {
            WindowCloseStatus_ = -1;
            SPackC_Wait(5.0f);
            if (endRequested_) return;
        } else {
            WindowCloseStatus_ = 0;
            return;
        }
    }
}

// ---------------------------------------------------------------- GFSPackmod

GFSPackmod::GFSPackmod(platform::Machine& machine, platform::Form& extractorForm, ExtractorSettings settings)
    : machine_(machine), extractorForm_(extractorForm), settings_(std::move(settings)) {}

AfterRun GFSPackmod::load() {
    if (form_) return form_->programEndRequested() ? AfterRun::EndProgram : AfterRun::Continue;
    form_ = std::make_unique<SPACKCfrm>(machine_, extractorForm_, settings_);
    return form_->Form_Load();
}

SPACKCfrm& GFSPackmod::form() {
    load();
    return *form_;
}

AfterRun GFSPackmod::GFSPack_ExtractPack(const std::string& packPath, const std::string& targetDir, bool overwrite,
                                         PackOwner* owner) {
    if (load() == AfterRun::EndProgram) return AfterRun::EndProgram;
    return form_->SPackC_ExtractPack(packPath, targetDir, overwrite, owner, "", "");
}

std::string GFSPackmod::GFSPack_ExpandPath(const std::string& text) { return form().SPackC_ExpandPath(text); }

} // namespace pack
