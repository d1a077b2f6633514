#include "client/InstallChanges.h"

#include "client/MfrmMessages.h"
#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"
#include "shared/system/DirectoryCreation.h"
#include "shared/system/Paths.h"
#include "shared/system/Rmod.h"

#include <algorithm>
#include <utility>

namespace client {

using platform::FileError;

void InstallChanges::noteFailure(const std::string& path, FileError cause) {
    if (!failure_) failure_ = InstallFailure{path, cause};
}

bool InstallChanges::createFolder(const std::string& folderIn) {
    const std::string folder = shared::withBackslash(folderIn);
    // Files come folder by folder: the one last found or made is not asked for again.
    if (folder == knownFolder_) return true;
    // The levels that are missing, from the deepest up to the first that exists.
    std::vector<std::string> missing;
    const std::string root = shared::withBackslash(shared::Path_GetRoot(folder));
    for (std::string level = folder; level.size() > root.size() && !shared::Directory_Exists(machine_, level);
         level = shared::directoryOfPath(shared::withoutTrailingBackslashes(level)))
        missing.push_back(level);
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        if (!machine_.files.createDirectory(shared::withoutTrailingBackslashes(*level))) {
            noteFailure(*level, machine_.files.lastError());
            return false;
        }
        createdFolders_.push_back(*level);
    }
    knownFolder_ = folder;
    return true;
}

void InstallChanges::adoptCreatedFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const std::string withSlash = shared::withBackslash(folder);
        const bool known = std::any_of(createdFolders_.begin(), createdFolders_.end(), [&](const std::string& f) {
            return shared::equalsIgnoringCase(f, withSlash);
        });
        if (!known) createdFolders_.push_back(withSlash);
    }
}

std::unique_ptr<platform::OutputFile> InstallChanges::stageFile(const std::string& target, std::string& temporary) {
    const std::string folder = shared::directoryOfPath(target);
    if (folder.empty() || !createFolder(folder)) {
        noteFailure(target, machine_.files.lastError());
        return nullptr;
    }
    compression::TempFile made = compression::CreateTempFile(machine_.files, random_, folder);
    if (!made.file) {
        noteFailure(target, machine_.files.lastError());
        return nullptr;
    }
    temporary = made.path;
    return std::move(made.file);
}

std::size_t InstallChanges::waiting(const std::string& target) const {
    const std::string key = shared::toUpper(target);
    std::size_t i = 0;
    while (i < staged_.size() && (staged_[i].placed || staged_[i].key != key)) ++i;
    return i;
}

bool InstallChanges::fileStaged(const std::string& target, const std::string& temporary,
                                std::unique_ptr<platform::OutputFile> file, bool decoded, bool placeNow) {
    platform::FileSystem& files = machine_.files;
    bool renamed = false;
    const bool closed = placeNow ? file->closeAs(target, renamed) : file->close();
    const FileError cause = files.lastError();
    file.reset();
    if (renamed) {
        // The pack wrote the same target twice: the later bytes win, as
        // they would have in place; the earlier ones were still waiting.
        if (const std::size_t earlier = waiting(target); earlier < staged_.size()) {
            files.deleteFile(staged_[earlier].temporary);
            staged_.erase(staged_.begin() + static_cast<std::ptrdiff_t>(earlier));
        }
        changes_.push_back({.kind = Change::Kind::File, .a = target, .b = {}});
    }
    if (!closed) {
        noteFailure(target, cause);
        if (!renamed) files.deleteFile(temporary);
        return false;
    }
    if (renamed) return true;
    remember(target, temporary, decoded);
    // One that cannot go now (held by a program, or failing) waits for the
    // end, where the user is asked.
    if (placeNow) putInPlace(target);
    return true;
}

void InstallChanges::remember(const std::string& target, const std::string& temporary, bool decoded) {
    // The pack wrote the same target twice: the later bytes win, as they
    // would have in place.
    if (const std::size_t earlier = waiting(target); earlier < staged_.size()) {
        machine_.files.deleteFile(staged_[earlier].temporary);
        staged_[earlier].temporary = temporary;
        staged_[earlier].decoded = decoded;
        return;
    }
    staged_.push_back({target, shared::toUpper(target), temporary, false, decoded});
}

bool InstallChanges::stagedDecoded(const std::string& target) const {
    const std::size_t i = waiting(target);
    return i < staged_.size() && staged_[i].decoded;
}

void InstallChanges::discardStaged(const std::string& temporary) { machine_.files.deleteFile(temporary); }

std::optional<std::string> InstallChanges::stagedNameOf(const std::string& target) const {
    const std::size_t i = waiting(target);
    if (i == staged_.size()) return std::nullopt;
    return staged_[i].temporary;
}

std::vector<std::string> InstallChanges::stagedTargets() const {
    std::vector<std::string> targets;
    for (const StagedFile& file : staged_)
        if (!file.placed) targets.push_back(file.target);
    return targets;
}

InstallChanges::Placement InstallChanges::putInPlace(const std::string& target) {
    const std::size_t i = waiting(target);
    if (i == staged_.size()) return Placement::Failed;
    platform::FileSystem& files = machine_.files;
    // Most targets are new: the rename alone tells, one lookup of the name.
    if (files.moveToFreeName(staged_[i].temporary, target)) {
        changes_.push_back({.kind = Change::Kind::File, .a = target, .b = {}});
        staged_[i].placed = true;
        return Placement::Done;
    }
    std::string backup;
    if (const auto existing = files.attributes(target)) {
        if (existing->directory) {
            noteFailure(target, FileError::AccessDenied);
            return Placement::Failed;
        }
        // Moved aside under a temporary name of its own, made empty first so
        // that the move replaces only what this run made.
        compression::TempFile aside =
            compression::CreateTempFile(files, random_, shared::directoryOfPath(target));
        if (!aside.file || !aside.file->close()) {
            noteFailure(target, files.lastError());
            aside.file.reset();
            if (!aside.path.empty()) files.deleteFile(aside.path);
            return Placement::Failed;
        }
        aside.file.reset();
        if (!files.moveFile(target, aside.path)) {
            const FileError cause = files.lastError();
            files.deleteFile(aside.path);
            if (cause == FileError::InUse) return Placement::InUse;
            noteFailure(target, cause);
            return Placement::Failed;
        }
        backup = aside.path;
    }
    if (!files.moveFile(staged_[i].temporary, target)) {
        const FileError cause = files.lastError();
        if (!backup.empty()) files.moveFile(backup, target);
        noteFailure(target, cause);
        return Placement::Failed;
    }
    changes_.push_back({.kind = Change::Kind::File, .a = target, .b = backup});
    staged_[i].placed = true;
    return Placement::Done;
}

void InstallChanges::rememberKeysCreatedBy(std::int32_t root, const std::string& keyPath) {
    // The shallowest level that does not exist yet: it and everything below
    // it are made by this call.
    const std::string path = shared::withoutTrailingBackslashes(keyPath);
    std::vector<std::string> missing;
    for (std::string level = path; !level.empty();) {
        platform::RegistryKey key = 0;
        if (machine_.registry.openKey(static_cast<std::uint32_t>(root), level, key) == 0) {
            machine_.registry.closeKey(key);
            break;
        }
        missing.push_back(level);
        const auto slash = level.rfind('\\');
        level = slash == std::string::npos ? std::string() : level.substr(0, slash);
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level)
        changes_.push_back({.kind = Change::Kind::Key, .root = root, .a = *level});
}

bool InstallChanges::setRegistryValue(std::int32_t root, const std::string& keyPath, const std::string& valueName,
                                      const std::string& value, std::int32_t valueType) {
    Change old{.kind = Change::Kind::Value, .root = root, .a = keyPath, .b = valueName};
    old.existed = machine_.registry.queryValue(static_cast<std::uint32_t>(root), keyPath, valueName, old.type,
                                               old.data) == 0;
    rememberKeysCreatedBy(root, keyPath);
    changes_.push_back(std::move(old));
    shared::Registry_CreateKey(machine_, root, keyPath);
    return shared::Registry_SetValue(machine_, root, keyPath, valueName, value, valueType);
}

void InstallChanges::rollback() {
    knownFolder_.clear();
    platform::FileSystem& files = machine_.files;
    platform::Registry& registry = machine_.registry;
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        const auto root = static_cast<std::uint32_t>(change->root);
        switch (change->kind) {
        case Change::Kind::File:
            if (change->b.empty()) {
                if (const auto found = files.attributes(change->a); found && found->readOnly)
                    files.setReadOnly(change->a, false);
                files.deleteFile(change->a);
            } else {
                files.moveFile(change->b, change->a);
            }
            break;
        case Change::Kind::Value: {
            platform::RegistryKey key = 0;
            if (!change->existed) registry.deleteValue(root, change->a, change->b);
            else if (registry.openKey(root, change->a, key) == 0) {
                registry.setValue(key, change->b, change->type, change->data);
                registry.closeKey(key);
            }
            break;
        }
        case Change::Kind::Key: registry.deleteKey(root, change->a); break;
        }
    }
    deleteWaitingFiles();
    InstallChanges_RemoveFolders(files, createdFolders_);
    changes_.clear();
    staged_.clear();
    createdFolders_.clear();
}

void InstallChanges::keep() {
    platform::FileSystem& files = machine_.files;
    // A moved-aside program still running cannot be deleted; it stays under
    // its own name and harms nothing.
    for (const Change& change : changes_)
        if (change.kind == Change::Kind::File && !change.b.empty()) {
            if (const auto found = files.attributes(change.b); found && found->readOnly)
                files.setReadOnly(change.b, false);
            files.deleteFile(change.b);
        }
    deleteWaitingFiles();
    changes_.clear();
    staged_.clear();
}

void InstallChanges::deleteWaitingFiles() {
    for (const StagedFile& file : staged_)
        if (!file.placed) machine_.files.deleteFile(file.temporary);
}

void InstallChanges_RemoveFolders(platform::FileSystem& files, const std::vector<std::string>& folders) {
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        files.removeDirectory(shared::withoutTrailingBackslashes(*folder));
}

std::string InstallFailure_Message(const std::optional<InstallFailure>& failure) {
    if (!failure) return mfrm::InstallFailedText();
    switch (failure->cause) {
    case FileError::PathTooLong: return mfrm::InstallFailedPathTooLongText(failure->path);
    case FileError::InUse: return mfrm::InstallFailedInUseText(failure->path);
    case FileError::AccessDenied: return mfrm::InstallFailedAccessDeniedText(failure->path);
    default: return mfrm::InstallFailedText();
    }
}

} // namespace client
