// The pack extractor: the hidden form SPACKCfrm with its label l1, text box
// t1 and button c1 ("Ok"), and the wrapper module GFSPackmod through which
// the setup wizard reaches it.
//
// It runs the command records of a pack in file order: write a file (with
// its data copied in blocks of 128,000 bytes and one progress call to the
// owner per block), run a program, end the program, delete a file, close a
// window, pause, process a nested pack. It never reports an error: a step
// that fails is skipped.
//
// Ending the program: the record that ends the program, and unloading the
// form (the user closing its window), stop every run at once and are
// reported to the caller as AfterRun::EndProgram; the caller ends the
// program. Nothing here exits the process.
#pragma once

#include "client/pack/PackChecks.h"
#include "client/pack/PackWalk.h"
#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"
#include "shared/platform/Forms.h"
#include "shared/platform/Platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pack {

class Msg810Receiver;
class FileStager;

// Any object the caller hands to the extractor as owner.
class PackOwner {
public:
    virtual ~PackOwner() = default;
    // The progress operation the owner offers; nothing when it offers none.
    virtual Msg810Receiver* progressReceiver() { return nullptr; }
    // Where the owner wants files written instead of their real names;
    // nothing: in place.
    virtual FileStager* fileStager() { return nullptr; }
    // Asked after every progress call: true stops the extraction (the
    // owner undoes what it kept).
    virtual bool extractionCancelled() { return false; }
    // A file that decodes what is written into it (a solid block, a
    // compressed file) and hands the decoded bytes to `into`; nothing when
    // the owner decodes nothing, and a solid block's files are then not
    // written.
    virtual std::unique_ptr<platform::OutputFile> blockDecoder(std::unique_ptr<platform::OutputFile> into) {
        (void)into;
        return nullptr;
    }
};

// An owner that takes each file under a name of its own and puts it in place
// later, only whole. With a stager the extractor stops at the first file it
// cannot write.
class FileStager {
public:
    virtual ~FileStager() = default;
    // The file to write the target's bytes into, with its name; nothing
    // when it cannot be made (the stager knows why).
    virtual std::unique_ptr<platform::OutputFile> stageFile(const std::string& target, std::string& temporary) = 0;
    // The bytes went in whole and were checked; `file` is still open. The
    // stager closes it (and may put it in its place as it does). False: it
    // did not close whole; the stager has noted why and let it go, and the
    // extraction ends.
    virtual bool fileStaged(const std::string& target, const std::string& temporary,
                            std::unique_ptr<platform::OutputFile> file) = 0;
    // The bytes did not: the temporary file is to go; cause is the system's.
    virtual void fileNotStaged(const std::string& target, const std::string& temporary,
                               platform::FileError cause) = 0;
};

// The progress operation an owner may offer (returning itself from
// progressReceiver). Owners that do not offer it get no progress calls.
class Msg810Receiver {
public:
    virtual ~Msg810Receiver() = default;
    // Positions and sizes are 64-bit: a pack behind a large program may
    // place data beyond 2 GB.
    virtual void SPackC_ReceiveMsg810Info(const std::string& targetPath, std::int64_t itemSize,
                                          std::int64_t chunkPosition, std::int64_t chunkLength) = 0;
};

enum class AfterRun { Continue, EndProgram };

struct ExtractorSettings {
    // The access code asked before the first "?\" directory, held scrambled
    // under the pack key like the extractor's other texts.
    std::string accessCodeScrambled = stored::kAccessCodeDefault;
    // The folder the placeholder of the program's own folder stands for
    // (ending in "\"); empty: the program's own folder. The setup program
    // unpacks there what its pack puts beside it, which may be a folder of
    // its own elsewhere.
    std::string workDir;
};

class SPACKCfrm final : public platform::FormEvents {
public:
    // Controls of the extractor's window.
    static constexpr platform::ControlId l1 = 1;
    static constexpr platform::ControlId t1 = 2;
    static constexpr platform::ControlId c1 = 3;

    static constexpr std::int32_t kCopyBlock = 128000;
    // ExtractNestedPack deeper than this is passed over.
    static constexpr int kMaxNesting = 16;
    // Nested runs one extraction may make in all: packs that nest each
    // other several times over would otherwise multiply without end. When
    // they are used up the whole extraction ends.
    static constexpr int kMaxNestedRuns = 256;
    static constexpr int kMaxMkdirDepth = 100;
    static constexpr const char* kStandAloneTitle = "SPC_";

    SPACKCfrm(platform::Machine& machine, platform::Form& form, ExtractorSettings settings = {});

    // Loading: key, folders; in stand-alone mode (application title "SPC_")
    // extracts the program's own pack and then ends the program.
    AfterRun Form_Load();
    // Ends the whole program: every run stops, the caller is told.
    void Form_Unload();
    void Form_Terminate();
    void c1_Click();

    // Events of the window: Ok clicked; the window closed by the user, which
    // ends the program (the window stays until the program ends).
    void click(platform::ControlId control) override;
    bool closeRequested() override;

    AfterRun SPackC_ExtractPack(const std::string& packPath, const std::string& targetDir, bool overwrite,
                                PackOwner* owner, const std::string& itemFilter,
                                const std::string& itemOutputPath);
    AfterRun SPackC_ProcessPack(const std::string& packPath, std::int32_t startPosition,
                                const std::string& itemFilter, const std::string& itemOutputPath);

    void SPackC_ExpandPlaceholders(std::string& path);
    std::string SPackC_ExpandPath(const std::string& text);
    // See ExtractorSettings::workDir.
    void SPackC_SetWorkDir(const std::string& directory) { settings_.workDir = directory; }

    // Helper actions.
    void SPackC_SetKey();
    void SPackC_InitSystemFolders();
    std::int16_t SPackC_FindWindowByTitle(std::string text, std::int16_t caseMode, std::int16_t matchMode,
                                          std::int16_t action);
    void SPackC_Wait(float seconds);
    double SPackC_ClockSince(double start);
    bool SPackC_CreateDirectoryChain(const std::string& path);
    static std::string SPackC_DirectoryOfPath(const std::string& path);

    bool programEndRequested() const { return endRequested_; }
    // The last extraction could not put a file of the pack in place (an
    // existing target that could not be replaced) and ended there.
    bool ExtractionFailed() const { return extractionFailed_; }
    // The last extraction could not write some file of the pack (it went on
    // with the next command).
    bool FilesNotWritten() const { return filesNotWritten_; }

    // State, for the caller and for tests to look at.
    const std::string& PackKey() const { return PackKey_; }
    const std::string& ExtractorDir() const { return ExtractorDir_; }
    const std::string& WindowsDir() const { return WindowsDir_; }
    const std::string& TargetDir() const { return TargetDir_; }
    bool AccessGranted() const { return AccessGranted_; }
    std::int16_t WindowCloseStatus() const { return WindowCloseStatus_; }
    std::int16_t PromptSeconds() const { return PromptSeconds_; }
    const ParsedRecord& CurrentRecord() const { return CurrentRecord_; }

private:
    struct SolidMember {
        std::string target; // the record's Text2
        std::int64_t size = -1; // -1: not a size; the block cannot be split
        std::optional<FileCheck> check;
    };
    class SolidFiles;
    // One run of SPackC_ProcessPack; a nested run has its own.
    struct Run {
        std::string packPath;
        // The pack, open for the whole run (nothing when it cannot be read).
        PackReader* reader = nullptr;
        int depth = 0;
        // The run's named state: whether the user directory was asked, and the answer.
        bool DirectoryAsked = false;
        std::string UserDir;
        // The checksum the last record stated for the WriteFile behind it.
        std::optional<FileCheck> fileCheck;
        // The files of the next solid block, as their records stated them.
        std::vector<SolidMember> members;
    };
    enum class Step { Next, EndRun };

    AfterRun processPack(const std::string& packPath, std::int32_t startPosition, const std::string& itemFilter,
                         const std::string& itemOutputPath, int depth);
    Step writeFile(Run& run, const WalkedRecord& record, const std::optional<FileCheck>& check,
                   const std::string& itemFilter, const std::string& itemOutputPath);
    // The target path of a file record (asking for the user directory when
    // it starts with "?\"), the single-file filter applied: nothing when the
    // file is passed over; EndRun when the question ended the run.
    std::optional<std::string> targetPath(Run& run, const std::string& text2, const std::string& itemFilter,
                                          const std::string& itemOutputPath, Step& step);
    // A SolidList's files join those of the next block; a list that cannot
    // be read whole leaves that block unsplittable, so none of it is written.
    void takeSolidList(Run& run, const WalkedRecord& record);
    // Files of a solid block that cannot be written: the extraction fails
    // (staged) or says that files were not written (in place).
    void listedFilesLost();
    Step writeSolidBlock(Run& run, const WalkedRecord& record, const std::string& itemFilter,
                         const std::string& itemOutputPath);
    Step stageFile(FileStager& stager, Run& run, const WalkedRecord& record, const std::optional<FileCheck>& check,
                   const std::string& path);
    // Copies the record's data into `out` (nothing when null) with a
    // progress call per block; true when every byte went in and the bytes
    // match the record's FileCheck (when it has one). `out` stays open for
    // the caller to close. cause: the system's, on a failure.
    bool copyData(Run& run, const WalkedRecord& record, const std::optional<FileCheck>& check,
                  const std::string& path, platform::OutputFile* out, platform::FileError& cause);
    Step userDirectoryPrompt(Run& run);
    void closeWindow(const std::string& title);
    void startProgram(const std::string& commandLine);
    void removeNormalFile(const std::string& path);
    void showForm();
    std::string decoded(const char* scrambled) const;
    bool directoryExists(const std::string& path);
    bool mkdirChain(const std::string& path);

    platform::Machine& machine_;
    platform::Form& form_;
    ExtractorSettings settings_;

    std::string PackKey_;
    std::string ExtractorDir_;
    std::string CommandLineTail_;
    std::string WindowsDir_;
    std::string TargetDir_;
    PackOwner* Owner_ = nullptr;
    bool OverwriteExisting_ = false;
    bool AccessGranted_ = false;
    std::int16_t PromptSeconds_ = 0;
    bool OkClicked_ = false;
    std::int16_t WindowCloseStatus_ = -1;
    ParsedRecord CurrentRecord_;
    std::int16_t MkdirDepth_ = 0;
    bool endRequested_ = false;
    bool extractionFailed_ = false;
    bool filesNotWritten_ = false;
    // Packs being processed, by upper-case path and marker position, the
    // innermost last: one that is entered again would loop. A list, not a
    // set: at most kMaxNesting deep, and a set's tree code would weigh on
    // the setup program's size.
    std::vector<std::pair<std::string, std::int64_t>> activePacks_;
    int nestedRuns_ = 0;
    bool runaway_ = false;
};

// The command line with its program in quotes, so that the system starts
// that program and never a shorter name cut at a space ("C:\Program" for
// "C:\Program Files\App\app.exe"). A line that begins with a quote is
// taken as it is. Otherwise the program is the longest leading part, ending
// at a space or at the end, that names an existing file; the rest are its
// arguments. With no such part, a bare first word (no folder in it) is
// quoted for the system's search, and a path is quoted whole: then nothing
// starts rather than a shorter name.
std::string QuoteProgramOfCommandLine(platform::FileSystem& files, const std::string& commandLine);

// The wrapper module: loads the extractor on first use.
class GFSPackmod {
public:
    GFSPackmod(platform::Machine& machine, platform::Form& extractorForm, ExtractorSettings settings = {});

    // Loads the form if not loaded yet; EndProgram when loading ended it
    // (stand-alone mode).
    AfterRun load();
    AfterRun GFSPack_ExtractPack(const std::string& packPath, const std::string& targetDir, bool overwrite,
                                 PackOwner* owner);
    std::string GFSPack_ExpandPath(const std::string& text);
    // See ExtractorSettings::workDir; for the form loaded now or later.
    void GFSPack_SetWorkDir(const std::string& directory) {
        settings_.workDir = directory;
        if (form_) form_->SPackC_SetWorkDir(directory);
    }
    // Whether the last GFSPack_ExtractPack failed (see SPACKCfrm).
    // The last extraction did not put every file of the pack in place.
    bool GFSPack_ExtractionFailed() const { return form_ && (form_->ExtractionFailed() || form_->FilesNotWritten()); }
    SPACKCfrm& form();

private:
    platform::Machine& machine_;
    platform::Form& extractorForm_;
    ExtractorSettings settings_;
    std::unique_ptr<SPACKCfrm> form_;
};

} // namespace pack
