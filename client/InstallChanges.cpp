#include "client/InstallChanges.h"

#include "client/MfrmMessages.h"
#include "shared/base/HexText.h"
#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "shared/system/DirectoryCreation.h"
#include "shared/system/Paths.h"
#include "shared/system/Rmod.h"

#include <algorithm>

namespace client {

using platform::FileError;

namespace {

// Names tried for one temporary file before giving up: a folder full of
// leftovers from killed runs is not searched for ever.
constexpr int kNameAttempts = 4096;

} // namespace

void InstallChanges::noteFailure(const std::string& path, FileError cause) {
    if (!failure_) failure_ = InstallFailure{path, cause};
}

bool InstallChanges::createFolder(const std::string& folderIn) {
    const std::string folder = shared::withBackslash(folderIn);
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

std::optional<std::string> InstallChanges::reserveName(const std::string& folder, const char* extension) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = folder + "~" + shared::hexText8(++nameCounter_) + extension;
        auto file = machine_.files.createNew(name);
        if (!file) {
            // Taken (a leftover of a killed run): the next name. Any other
            // cause ends the search.
            if (machine_.files.attributes(name)) continue;
            return std::nullopt;
        }
        if (!file->close()) {
            file.reset();
            machine_.files.deleteFile(name);
            return std::nullopt;
        }
        return name;
    }
    return std::nullopt;
}

std::unique_ptr<platform::OutputFile> InstallChanges::stageFile(const std::string& target, std::string& temporary) {
    const std::string folder = shared::directoryOfPath(target);
    if (folder.empty() || !createFolder(folder)) {
        noteFailure(target, machine_.files.lastError());
        return nullptr;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = folder + "~" + shared::hexText8(++nameCounter_) + ".tmp";
        if (auto file = machine_.files.createNew(temporary)) return file;
        const FileError cause = machine_.files.lastError();
        if (!machine_.files.attributes(temporary)) {
            noteFailure(target, cause);
            return nullptr;
        }
    }
    noteFailure(target, FileError::Other);
    return nullptr;
}

InstallChanges::StagedFile* InstallChanges::findStaged(const std::string& target) {
    const std::string key = shared::toUpper(target);
    for (StagedFile& file : staged_)
        if (file.key == key) return &file;
    return nullptr;
}

void InstallChanges::fileStaged(const std::string& target, const std::string& temporary) {
    // The pack wrote the same target twice: the later bytes win, as they
    // would have in place.
    if (StagedFile* earlier = findStaged(target)) {
        machine_.files.deleteFile(earlier->temporary);
        earlier->temporary = temporary;
        return;
    }
    staged_.push_back({target, shared::toUpper(target), temporary});
}

void InstallChanges::discardStaged(const std::string& temporary) { machine_.files.deleteFile(temporary); }

std::optional<std::string> InstallChanges::stagedNameOf(const std::string& target) const {
    if (const StagedFile* file = const_cast<InstallChanges*>(this)->findStaged(target)) return file->temporary;
    return std::nullopt;
}

std::vector<std::string> InstallChanges::stagedTargets() const {
    std::vector<std::string> targets;
    for (const StagedFile& file : staged_) targets.push_back(file.target);
    return targets;
}

InstallChanges::Placement InstallChanges::putInPlace(const std::string& target) {
    const auto temporary = stagedNameOf(target);
    if (!temporary) return Placement::Failed;
    platform::FileSystem& files = machine_.files;
    std::string backup;
    if (files.attributes(target)) {
        if (!shared::isPlainFile(files, target) && files.attributes(target)->directory) {
            noteFailure(target, FileError::AccessDenied);
            return Placement::Failed;
        }
        const auto reserved = reserveName(shared::directoryOfPath(target), ".old");
        if (!reserved) {
            noteFailure(target, files.lastError());
            return Placement::Failed;
        }
        if (!files.moveFile(target, *reserved)) {
            const FileError cause = files.lastError();
            files.deleteFile(*reserved);
            if (cause == FileError::InUse) return Placement::InUse;
            noteFailure(target, cause);
            return Placement::Failed;
        }
        backup = *reserved;
    }
    if (!files.moveFile(*temporary, target)) {
        const FileError cause = files.lastError();
        if (!backup.empty()) files.moveFile(backup, target);
        noteFailure(target, cause);
        return Placement::Failed;
    }
    changes_.push_back({Change::Kind::File, 0, target, backup});
    staged_.erase(staged_.begin() + (findStaged(target) - staged_.data()));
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
        changes_.push_back({Change::Kind::Key, root, *level, {}});
}

bool InstallChanges::setRegistryValue(std::int32_t root, const std::string& keyPath, const std::string& valueName,
                                      const std::string& value, std::int32_t valueType) {
    Change old{Change::Kind::Value, root, keyPath, valueName};
    old.existed = machine_.registry.queryValue(static_cast<std::uint32_t>(root), keyPath, valueName, old.type,
                                               old.data) == 0;
    rememberKeysCreatedBy(root, keyPath);
    changes_.push_back(std::move(old));
    shared::Registry_CreateKey(machine_, root, keyPath);
    return shared::Registry_SetValue(machine_, root, keyPath, valueName, value, valueType);
}

void InstallChanges::rollback() {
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
    for (const StagedFile& file : staged_) files.deleteFile(file.temporary);
    for (auto folder = createdFolders_.rbegin(); folder != createdFolders_.rend(); ++folder)
        files.removeDirectory(shared::withoutTrailingBackslashes(*folder));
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
    for (const StagedFile& file : staged_) files.deleteFile(file.temporary);
    changes_.clear();
    staged_.clear();
}

std::string InstallFailure_Message(const std::optional<InstallFailure>& failure) {
    if (!failure) return mfrm::kInstallFailedText;
    switch (failure->cause) {
    case FileError::PathTooLong: return mfrm::InstallFailedPathTooLongText(failure->path);
    case FileError::InUse: return mfrm::InstallFailedInUseText(failure->path);
    case FileError::AccessDenied: return mfrm::InstallFailedAccessDeniedText(failure->path);
    default: return mfrm::kInstallFailedText;
    }
}

} // namespace client
