// What the install run changes on the machine, kept so that a run that fails
// or is cancelled puts the machine back as it was before "Install now":
//   - a file is written under a temporary name in its own folder and reaches
//     its real name only whole, by a rename; a file it replaces is first
//     moved aside under a name of its own and comes back on rollback;
//   - folders it created are removed again (when empty);
//   - registry values get their old type and bytes back, or are deleted;
//     keys it created are deleted.
// After a successful run `keep` deletes the moved-aside files.
#pragma once

#include "client/compression/TempFiles.h"
#include "shared/platform/Platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace client {

// The first thing that went wrong: which file (or key) and why.
struct InstallFailure {
    std::string path;
    platform::FileError cause = platform::FileError::Other;
};

class InstallChanges {
public:
    // Temporary names are drawn from the program's one generator.
    InstallChanges(platform::Machine& machine, compression::RandomGenerator& random)
        : machine_(machine), random_(random) {}
    InstallChanges(const InstallChanges&) = delete;
    InstallChanges& operator=(const InstallChanges&) = delete;

    // Creates the folder with its missing parents; remembers each one made.
    bool createFolder(const std::string& folder);
    // Adopts folders made for this installation before the run (the target
    // folder that page 3 created): a rollback removes them too.
    void adoptCreatedFolders(const std::vector<std::string>& folders);

    // A new file with a temporary name in the target's folder (eight digits
    // + ".tmp", created exclusively, so nothing planted there is followed). Nothing when it
    // cannot be made; failure() says why.
    std::unique_ptr<platform::OutputFile> stageFile(const std::string& target, std::string& temporary);
    // The temporary file, still open, holds the target's bytes whole; it is
    // closed here. decoded: they were decoded as they were written (nothing
    // is left to decompress). placeNow: nothing is left to do for it, so it
    // goes to its name at once: as it closes, when nothing has the name;
    // otherwise as putInPlace puts it, or, when that cannot be done now,
    // at the end with the rest. False: it did not close whole; the failure
    // is noted and nothing of it stays.
    bool fileStaged(const std::string& target, const std::string& temporary,
                    std::unique_ptr<platform::OutputFile> file, bool decoded, bool placeNow);
    // Deletes a temporary file that did not come out whole.
    void discardStaged(const std::string& temporary);
    // The temporary name a target waits under, when it was staged.
    std::optional<std::string> stagedNameOf(const std::string& target) const;
    // Whether the file waiting for `target` was decoded as it was written.
    bool stagedDecoded(const std::string& target) const;

    enum class Placement { Done, InUse, Failed };
    // Moves the staged file to its real name; an existing file is moved
    // aside first. InUse: the existing file is held by a running program
    // and stays as it was (the caller may try again).
    Placement putInPlace(const std::string& target);
    // Every staged file not yet in place, in the order they were staged.
    std::vector<std::string> stagedTargets() const;

    // Writes one registry value the way Registry_SetValue does, its old
    // state (and the keys it creates) remembered first.
    bool setRegistryValue(std::int32_t root, const std::string& keyPath, const std::string& valueName,
                          const std::string& value, std::int32_t valueType);

    // Undoes everything, newest first. What cannot be undone (a folder that
    // is no longer empty) stays.
    void rollback();
    // The run succeeded: the moved-aside files are deleted; nothing is
    // remembered any more.
    void keep();

    // Folders this installation created, parents first, each ending in "\".
    const std::vector<std::string>& createdFolders() const { return createdFolders_; }
    const std::optional<InstallFailure>& failure() const { return failure_; }
    // Records the first failure only: later ones follow from it.
    void noteFailure(const std::string& path, platform::FileError cause);

private:
    // One change, undone newest first: a file put in place (a = target,
    // b = its moved-aside predecessor or empty), a registry value set
    // (a = key, b = value name, with its old state) or a key created.
    struct Change {
        enum class Kind { File, Value, Key } kind = Kind::File;
        std::int32_t root = 0;
        std::string a{}, b{};
        bool existed = false;
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data{};
    };
    void rememberKeysCreatedBy(std::int32_t root, const std::string& keyPath);
    // The closed temporary file waits for its target.
    void remember(const std::string& target, const std::string& temporary, bool decoded);

    platform::Machine& machine_;
    compression::RandomGenerator& random_;
    std::vector<std::string> createdFolders_;
    std::string knownFolder_;  // the folder that last held a staged file
    struct StagedFile {
        std::string target;
        std::string key;  // the target in upper case
        std::string temporary;
        bool placed = false;  // the temporary file is now the target
        bool decoded = false;
    };
    // A plain list, searched: a map's code would cost the program more than
    // the search costs the run.
    std::vector<StagedFile> staged_;  // in staging order
    // The staged file waiting for `target`; staged_.size() when none.
    std::size_t waiting(const std::string& target) const;
    void deleteWaitingFiles();
    std::vector<Change> changes_;
    std::optional<InstallFailure> failure_;
};

// Removes the folders an installation made (parents first in the list),
// deepest first; one that holds something stays, and so do those above it.
void InstallChanges_RemoveFolders(platform::FileSystem& files, const std::vector<std::string>& folders);

// The failure message for a run that failed for this cause.
std::string InstallFailure_Message(const std::optional<InstallFailure>& failure);

} // namespace client
