// The install run behind "Install now": the space check, the pack carried by
// the setup program unpacked under temporary names, the installation script
// read, its files decompressed and put in place, the registry values
// written. A run that fails or is cancelled undoes everything it did
// (client/InstallChanges.h). It turns no page: the wizard's page 4 and the
// run without a window each do their own work around it.
#pragma once

#include "client/InstallChanges.h"
#include "client/compression/Compression.h"
#include "client/compression/DecodingFile.h"
#include "client/pack/Extractor.h"
#include "shared/installfile/InstallScript.h"
#include "shared/platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace client {

// What the run shows while it works, and whether the user asked to stop.
class InstallRunView {
public:
    virtual ~InstallRunView() = default;
    // The status label of page 4, repainted at once.
    virtual void showStatus(const std::string& text) = 0;
    // A pause that lets the user read the status.
    virtual void statusPause(std::uint32_t ms) = 0;
    // The bar before file `number` of `count` is worked on; lets the window
    // run its events.
    virtual void showFileProgress(std::size_t number, std::size_t count) = 0;
    // Where the extractor reports its copied chunks; nothing for no one.
    virtual pack::Msg810Receiver* chunkReceiver() = 0;
    // The user confirmed Abort while the run worked.
    virtual bool cancelRequested() = 0;
    // A line for the run's log: kind and text ("Not written", path).
    virtual void note(const std::string& kind, const std::string& text) = 0;
};

// The wizard's fields the run reads and fills.
struct InstallRunFields {
    const std::string& SetupExePath;
    const std::string& InstallFilePath;
    const std::int32_t& RequiredSize;
    std::string& TargetDir;
    shared::InstallScript& Script;
    // Folders this installation created before the run (page 3's target
    // folder); the run adds its own, a rollback empties it.
    std::vector<std::string>& CreatedFolders;
};

class InstallRun final : public pack::PackOwner, public pack::FileStager {
public:
    // random: the program's one generator, for temporary names.
    InstallRun(platform::Machine& machine, pack::GFSPackmod& packmod, compression::Decompressor& decompressor,
               compression::RandomGenerator& random, InstallRunView& view, InstallRunFields fields);

    enum class Outcome {
        Installed,
        SpaceDeclined,  // the user declined to go on on a drive that seems too small
        Failed,         // undone; the failure box was shown
        Cancelled,      // the user aborted; undone
        ProgramEnds,    // the pack ended the program; undone
    };
    // The run into the folder `directoryText`.
    Outcome InstallRun_Run(const std::string& directoryText);

    // The script's files, decompressed where they wait; true: failed (the
    // first file that fails ends it).
    bool InstallRun_DecompressFiles(const std::vector<shared::FileEntry>& files);
    // Writes the listed values; for an Apps & Features entry the list first
    // gains the values only the install knows (shared/installfile/AppsEntry.h).
    void InstallRun_CreateRegistryEntries(std::vector<shared::RegistryEntry>& entries);

    // ---- pack::PackOwner, pack::FileStager
    pack::Msg810Receiver* progressReceiver() override { return view_.chunkReceiver(); }
    pack::FileStager* fileStager() override { return this; }
    bool extractionCancelled() override { return view_.cancelRequested(); }
    // Solid blocks are decoded as their bytes arrive, as compressed files are.
    std::unique_ptr<platform::OutputFile> blockDecoder(std::unique_ptr<platform::OutputFile> into) override {
        return std::make_unique<compression::DecodingFile>(decompressor_, std::move(into), true);
    }
    std::unique_ptr<platform::OutputFile> stageFile(const std::string& target, std::string& temporary) override;
    bool fileStaged(const std::string& target, const std::string& temporary,
                    std::unique_ptr<platform::OutputFile> file) override;
    void fileNotStaged(const std::string& target, const std::string& temporary, platform::FileError cause) override;

private:
    // The script, a file of the setup's own work folder, in its place at
    // once; false when it was unpacked but cannot be put there.
    bool scriptInPlace();
    bool isScript(const std::string& target) const;
    // The files the script lists, from a script the pack has just written:
    // those that come behind it are decoded as they are written.
    void learnListedFiles(const std::string& scriptFile);
    bool isListed(const std::string& key);
    // Puts every staged file in its place; a file held by a running program
    // asks Retry/Cancel. False: failed or cancelled.
    bool putFilesInPlace();
    Outcome undo(Outcome outcome);
    Outcome fail();

    platform::Machine& machine_;
    pack::GFSPackmod& packmod_;
    compression::Decompressor& decompressor_;
    InstallRunView& view_;
    InstallRunFields fields_;
    InstallChanges changes_;
    bool cancelledInUse_ = false;
    // The form of the file being staged (compression::DecodingFile).
    compression::DecodingFile::Form stagedForm_ = compression::DecodingFile::Form::Plain;
    // Upper case: the targets of the script the pack wrote last.
    std::vector<std::string> listed_;
    std::size_t nextListed_ = 0;
    // The script as staged needs no decompression (decoded or plain).
    bool scriptSettled_ = false;
};

} // namespace client
