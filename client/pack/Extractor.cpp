#include "client/pack/Extractor.h"

#include "client/pack/SolidList.h"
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
        const bool solid = CurrentRecord_.Code == kSolidFileCode || CurrentRecord_.Code == kSolidBlockCode ||
                           CurrentRecord_.Code == kSolidListCode;
        if (!itemFilter.empty() && code != PackCommand::WriteFile && !solid) continue;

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
            // A solid block's files are listed before it and written with it.
            if (CurrentRecord_.Code == kSolidFileCode) {
                const auto number = Record_LeadingNumber(CurrentRecord_.Text3);
                const auto size = number ? Record_RoundToInt32(*number) : std::nullopt;
                // Its checksum travels in the record itself.
                const auto crc = Checksum_Parse(CurrentRecord_.Text1);
                run.members.push_back({CurrentRecord_.Text2, size && *size >= 0 ? *size : -1,
                                       crc ? std::optional<FileCheck>(FileCheck{CurrentRecord_.Text2, *crc})
                                           : std::nullopt});
            } else if (CurrentRecord_.Code == kSolidListCode) {
                takeSolidList(run, *record);
            } else if (CurrentRecord_.Code == kSolidBlockCode) {
                step = writeSolidBlock(run, *record, itemFilter, itemOutputPath);
            }
            break; // unknown code or invalid record: nothing happens
        }
        if (step == Step::EndRun) break;
    }
    // Files listed for a block that never came (a pack cut short) are lost.
    if (!run.members.empty()) listedFilesLost();
    return outcome();
}

void SPACKCfrm::listedFilesLost() {
    if (Owner_ && Owner_->fileStager()) extractionFailed_ = true;
    else filesNotWritten_ = true;
}

SPACKCfrm::Step SPACKCfrm::writeFile(Run& run, const WalkedRecord& record, const std::optional<FileCheck>& check,
                                     const std::string& itemFilter, const std::string& itemOutputPath) {
    // A size that makes the record invalid: nothing is written (the walk
    // goes on right after the record).
    if (record.dataSize < 0) return Step::Next;

    Step step = Step::Next;
    const auto target = targetPath(run, CurrentRecord_.Text2, itemFilter, itemOutputPath, step);
    if (!target) return step;
    const std::string& path = *target;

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
    bool whole = copyData(run, record, check, path, out.get(), cause);
    if (out && !out->close()) whole = false;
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

std::optional<std::string> SPACKCfrm::targetPath(Run& run, const std::string& text2, const std::string& itemFilter,
                                                 const std::string& itemOutputPath, Step& step) {
    std::string path = text2;
    if (path.size() >= 2 && path.compare(0, 2, "?\\") == 0) {
        if (!run.DirectoryAsked && userDirectoryPrompt(run) == Step::EndRun) {
            step = Step::EndRun;
            return std::nullopt;
        }
        path = run.UserDir + path.substr(2);
    }
    SPackC_ExpandPlaceholders(path);
    if (!itemFilter.empty()) {
        if (toUpper(itemFilter) != toUpper(shared::fileNameOfPath(path))) return std::nullopt;
        path = itemOutputPath;
    }
    return path;
}

// The decoded bytes of a solid block, cut into its files: each goes the way
// a WriteFile's data go (staged by the owner, or written in place), its
// checksum compared with its FileCheck before it counts as written.
class SPACKCfrm::SolidFiles final : public platform::OutputFile {
public:
    struct File {
        const SolidMember* member;
        std::optional<std::string> path; // nothing: passed over (its bytes are read all the same)
    };

    SolidFiles(SPACKCfrm& extractor, FileStager* stager, std::vector<File> files)
        : x_(extractor), stager_(stager), files_(std::move(files)) {}
    ~SolidFiles() override { abandon(); }

    bool write(std::span<const std::uint8_t> bytes) override {
        while (!failed_) {
            if (!settle()) return false;
            if (bytes.empty()) return true;
            if (current_ == files_.size()) return fail(); // more bytes than the files hold
            if (!opened_ && !open()) return false;
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), files_[current_].member->size - written_));
            const auto part = bytes.first(n);
            crc_ = shared::crc32c(part, crc_);
            if (out_ && !out_->write(part)) {
                cause_ = x_.machine_.files.lastError();
                broken_ = true;
            }
            written_ += static_cast<std::int64_t>(n);
            bytes = bytes.subspan(n);
        }
        return false;
    }
    bool flush() override { return !failed_; }
    // Whether every file of the block came whole: also the empty ones at
    // its end.
    bool close() override { return !failed_ && settle() && current_ == files_.size(); }

private:
    bool fail() {
        failed_ = true;
        return false;
    }

    // Ends the files whose bytes are all in (and empty ones), in order.
    bool settle() {
        while (!failed_ && current_ < files_.size() && written_ == files_[current_].member->size) {
            if (!opened_ && !open()) return false;
            if (!finish()) return fail();
            ++current_;
            written_ = 0;
            crc_ = 0;
            opened_ = false;
        }
        return !failed_;
    }

    // Opens the current file's output; false when the extraction must end.
    bool open() {
        opened_ = true;
        broken_ = false;
        const File& f = files_[current_];
        platform::FileSystem& files = x_.machine_.files;
        if (!f.path || f.path->empty() || endsWithBackslash(*f.path)) return true; // passed over
        const std::string& path = *f.path;
        if (stager_) {
            out_ = stager_->stageFile(path, temporary_);
            if (!out_) {
                x_.extractionFailed_ = true;
                return fail();
            }
            return true;
        }
        if (isPlainFile(files, path) && x_.OverwriteExisting_) {
            if (const auto found = files.attributes(path); found && found->readOnly) files.setReadOnly(path, false);
            if (!files.deleteFile(path)) {
                x_.extractionFailed_ = true;
                return fail();
            }
        }
        const std::string directory = SPackC_DirectoryOfPath(path);
        if (!x_.directoryExists(directory)) x_.SPackC_CreateDirectoryChain(directory);
        // An existing file that was not deleted is kept.
        if (isPlainFile(files, path)) return true;
        out_ = files.openWrite(path);
        if (!out_) {
            x_.filesNotWritten_ = true;
            broken_ = true;
        }
        return true;
    }

    // The current file is complete: it counts only when it was written
    // whole and matches its FileCheck.
    bool finish() {
        const File& f = files_[current_];
        if (!out_) return true; // passed over or kept
        platform::FileSystem& files = x_.machine_.files;
        const auto& check = f.member->check;
        // Every file of a block states its checksum: without one, bytes
        // that were never decoded could pass for the file.
        const bool checked = !broken_ && check && check->target == f.member->target && check->crc == crc_;
        if (stager_ && checked) {
            // Closed by the stager, which may name it as it does.
            if (stager_->fileStaged(*f.path, temporary_, std::move(out_))) return true;
            x_.extractionFailed_ = true;
            return false;
        }
        if (!out_->close() && !broken_) {
            cause_ = files.lastError();
            broken_ = true;
        }
        out_.reset();
        const bool whole = checked && !broken_;
        if (stager_) {
            stager_->fileNotStaged(*f.path, temporary_, cause_);
            x_.extractionFailed_ = true;
            return false;
        }
        if (!whole) {
            files.deleteFile(*f.path);
            x_.filesNotWritten_ = true;
        }
        return true;
    }

    // A block that ends before its files do: the file begun goes, and
    // none of the rest is written.
    void abandon() {
        if (current_ >= files_.size()) return;
        if (out_) {
            out_.reset();
            if (stager_) stager_->fileNotStaged(*files_[current_].path, temporary_, cause_);
            else x_.machine_.files.deleteFile(*files_[current_].path);
        }
        if (stager_) x_.extractionFailed_ = true;
        else x_.filesNotWritten_ = true;
        current_ = files_.size();
    }

    SPACKCfrm& x_;
    FileStager* stager_;
    std::vector<File> files_;
    std::size_t current_ = 0;
    std::int64_t written_ = 0;
    std::uint32_t crc_ = 0;
    bool opened_ = false;
    bool broken_ = false;
    bool failed_ = false;
    std::unique_ptr<platform::OutputFile> out_;
    std::string temporary_;
    platform::FileError cause_ = platform::FileError::Other;
};

void SPACKCfrm::takeSolidList(Run& run, const WalkedRecord& record) {
    // The decoded list, held whole: it is small, and bounded here.
    class Collect final : public platform::OutputFile {
    public:
        explicit Collect(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
        bool write(std::span<const std::uint8_t> b) override {
            if (bytes_.size() + b.size() > kSolidListMost) return false;
            bytes_.insert(bytes_.end(), b.begin(), b.end());
            return true;
        }
        bool flush() override { return true; }
        bool close() override { return true; }

    private:
        std::vector<std::uint8_t>& bytes_;
    };
    std::vector<std::uint8_t> decoded;
    const auto crc = Checksum_Parse(CurrentRecord_.Text1);
    auto decoder = record.dataSize >= 0 && crc && run.reader && Owner_
                       ? Owner_->blockDecoder(std::make_unique<Collect>(decoded))
                       : nullptr;
    bool whole = decoder != nullptr;
    std::uint32_t dataCrc = 0;
    std::vector<std::uint8_t> block;
    const std::int64_t dataEnd = record.read.recordEnd + record.dataSize;
    for (std::int64_t p = record.read.recordEnd + 1; whole && p <= dataEnd; p += kCopyBlock) {
        block.resize(static_cast<std::size_t>(std::min<std::int64_t>(kCopyBlock, dataEnd + 1 - p)));
        whole = run.reader->read(p, block) == block.size() && decoder->write(block);
        dataCrc = shared::crc32c(block, dataCrc);
    }
    whole = whole && decoder->close() && dataCrc == *crc;
    decoder.reset();
    if (auto* receiver = Owner_ ? Owner_->progressReceiver() : nullptr; receiver && record.dataSize >= 0)
        receiver->SPackC_ReceiveMsg810Info(CurrentRecord_.Text2, record.dataSize, record.read.recordEnd + 1,
                                           record.dataSize);
    const auto entries = whole ? SolidList_Parse(decoded) : std::nullopt;
    if (!entries) {
        run.members.push_back({"", -1, std::nullopt});
        listedFilesLost();
        return;
    }
    for (const auto& e : *entries) run.members.push_back({e.target, e.size, FileCheck{e.target, e.crc}});
}

SPACKCfrm::Step SPACKCfrm::writeSolidBlock(Run& run, const WalkedRecord& record, const std::string& itemFilter,
                                           const std::string& itemOutputPath) {
    const std::vector<SolidMember> members = std::exchange(run.members, {});
    // A size that makes the record invalid: nothing is written.
    if (record.dataSize < 0) return Step::Next;
    std::vector<SolidFiles::File> files;
    bool splittable = true;
    for (const auto& m : members) {
        Step step = Step::Next;
        auto path = targetPath(run, m.target, itemFilter, itemOutputPath, step);
        if (step == Step::EndRun) return Step::EndRun;
        splittable = splittable && m.size >= 0;
        files.push_back({&m, std::move(path)});
    }
    FileStager* stager = Owner_ ? Owner_->fileStager() : nullptr;
    auto split = std::make_unique<SolidFiles>(*this, stager, std::move(files));
    SolidFiles* solidFiles = split.get();
    auto decoder = splittable && Owner_ ? Owner_->blockDecoder(std::move(split)) : nullptr;
    if (!decoder) solidFiles = nullptr; // `split` went with the call, or the block cannot be decoded

    const std::int64_t size = record.dataSize;
    const std::int64_t recordEnd = record.read.recordEnd;
    const std::int64_t dataEnd = recordEnd + size;
    auto* receiver = Owner_ ? Owner_->progressReceiver() : nullptr;
    std::vector<std::uint8_t> block;
    bool whole = decoder != nullptr && run.reader != nullptr;
    std::int64_t read = 0;
    for (std::int64_t p = recordEnd + 1; p <= dataEnd + 1; p += kCopyBlock) {
        const std::int64_t n = std::min<std::int64_t>(kCopyBlock, dataEnd + 1 - p);
        block.resize(static_cast<std::size_t>(n));
        const std::size_t got = whole ? run.reader->read(p, block) : 0;
        read += static_cast<std::int64_t>(got);
        if (whole && got > 0 && !decoder->write(std::span<const std::uint8_t>(block.data(), got))) whole = false;
        if (receiver) receiver->SPackC_ReceiveMsg810Info(CurrentRecord_.Text2, size, p, n);
        if (endRequested_ || (Owner_ && Owner_->extractionCancelled())) {
            whole = false;
            break;
        }
    }
    if (decoder && !(decoder->close() && whole && read == size)) whole = false;
    (void)solidFiles;
    // The files not written whole (the block cut off or damaged, or not
    // decoded at all) are gone again when the decoder goes.
    decoder.reset();
    if (!whole) {
        if (stager) extractionFailed_ = true;
        else filesNotWritten_ = true;
        // Without a decoder the files were never begun.
    }
    return stager && extractionFailed_ ? Step::EndRun : Step::Next;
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
    // Still open when whole: the stager closes it, and may name it as it does.
    if (!copyData(run, record, check, path, out.get(), cause)) {
        out->close();
        out.reset();
        stager.fileNotStaged(path, temporary, cause);
        extractionFailed_ = true;
        return Step::EndRun;
    }
    if (!stager.fileStaged(path, temporary, std::move(out))) {
        extractionFailed_ = true;
        return Step::EndRun;
    }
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
    std::int64_t written = 0;
    // The checksum of the bytes as they go out, compared with the record's
    // FileCheck: no file is read back.
    const bool checked = check && check->target == CurrentRecord_.Text2;
    std::uint32_t writtenCrc = 0;
    bool whole = out != nullptr && pack != nullptr;
    // The data go out as they lie in the pack reader's buffer, a buffer's
    // worth per write (no copy on the way), ahead of the progress calls,
    // which still come one per block.
    std::int64_t next = recordEnd + 1;  // the first data byte not yet written
    // Positions are 1-based; the loop also runs once past the data, so a size
    // that is a multiple of the block (or 0) ends with a call for 0 bytes.
    for (std::int64_t p = recordEnd + 1; p <= dataEnd + 1; p += kCopyBlock) {
        const std::int64_t n = std::min<std::int64_t>(kCopyBlock, dataEnd + 1 - p);
        while (whole && next < p + n) {
            const auto part = pack->view(next, static_cast<std::size_t>(dataEnd + 1 - next));
            if (part.empty()) break;  // the pack ends early: `written` falls short
            if (checked) writtenCrc = shared::crc32c(part, writtenCrc);
            if (!out->write(part)) {
                cause = files.lastError();
                whole = false;
            }
            written += static_cast<std::int64_t>(part.size());
            next += static_cast<std::int64_t>(part.size());
        }
        if (receiver) receiver->SPackC_ReceiveMsg810Info(path, size, p, n);
        if (endRequested_ || (Owner_ && Owner_->extractionCancelled())) {
            whole = false;
            break;
        }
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
