/*
 * Gives the setup a machine on which names it has claimed look absent until written, and removes
 * its leftovers at the end. The constructor builds machine_ as the caller's machine with the file
 * system replaced by Files, which forwards to the real one. hold records a name created empty, and
 * Files releases it once the setup writes, deletes, copies or moves onto it. makePrivateFolder
 * creates a folder under the temporary folder, Files records folders made inside it, and clear
 * deletes names still held and removes those folders.
 */
#include "client/WorkFolder.h"

#include "shared/base/HexText.h"
#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"

#include <algorithm>

namespace client {

namespace {

// Names tried for the private folder before giving up: setups started at
// the same moment draw the same first name, and each takes the next free one.
constexpr int kFolderNameTries = 100;

// Names are kept upper-cased so two spellings that differ only in case count as one.
std::string key(const std::string& path) { return shared::toUpper(path); }

} // namespace

// inner_ and files_ are declared before machine_, so files_ exists when machine_ takes a reference
// to it.
WorkFolder::WorkFolder(platform::Machine& machine)
    : inner_(machine), files_(machine.files, *this),
      machine_{files_, machine.drives, machine.registry, machine.shell, machine.messages, machine.clock,
               machine.processes, machine.windows} {}

bool WorkFolder::hold(const std::string& path) {
    // Created on the real file system. A close that fails deletes the name again, so only a
    // complete empty file is ever held.
    auto file = inner_.files.createNew(path);
    if (!file) return false;
    if (!file->close()) {
        inner_.files.deleteFile(path);
        return false;
    }
    held_.push_back(key(path));
    return true;
}

std::string WorkFolder::makePrivateFolder() {
    const std::string temp = shared::withBackslashUnlessEmpty(inner_.shell.temporaryDirectory());
    const auto found = temp.empty() ? std::nullopt : inner_.files.attributes(temp);
    if (!found || !found->directory) return {};
    // Names start from the milliseconds since midnight and step by 7919 per try, with unsigned
    // wrap-around. Any failed creation moves on to the next name, up to 100 names.
    const auto seed = static_cast<std::uint32_t>(inner_.clock.secondsSinceMidnight() * 1000.0);
    for (int i = 0; i < kFolderNameTries; ++i) {
        // A folder that exists already is someone else's: the next name.
        const std::string folder = temp + "Setup-" + shared::hexText8(seed + static_cast<std::uint32_t>(i) * 7919u);
        if (inner_.files.createDirectory(folder)) {
            privateFolder_ = folder + "\\";
            return privateFolder_;
        }
    }
    return {};
}

void WorkFolder::clear() {
    platform::FileSystem& files = inner_.files;
    // Deletes through the real file system rather than the setup's view, whose deleteFile would
    // erase entries from held_ while this loop walks it.
    for (const std::string& path : held_) files.deleteFile(path);
    held_.clear();
    if (privateFolder_.empty()) return;

    // Deletes only the files listed directly in a folder, clearing read-only first so the delete
    // can succeed. Subfolders rely on their own entry in madeFolders_, which is removed before the
    // folder that holds it.
    const auto removeFolder = [&files](const std::string& folder) {
        if (const auto names = files.listFiles(folder)) {
            for (const std::string& name : *names) {
                const std::string path = shared::withBackslash(folder) + name;
                if (const auto found = files.attributes(path); found && found->readOnly) files.setReadOnly(path, false);
                files.deleteFile(path);
            }
        }
        files.removeDirectory(folder);
    };
    // A folder is made after the one that holds it: the last made go first.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) removeFolder(*folder);
    removeFolder(privateFolder_);
    madeFolders_.clear();
    privateFolder_.clear();
}

bool WorkFolder::isHeld(const std::string& path) const {
    return std::find(held_.begin(), held_.end(), key(path)) != held_.end();
}

void WorkFolder::release(const std::string& path) { std::erase(held_, key(path)); }

// ---------------------------------------------------------------- the setup's view

std::optional<platform::FileAttributes> WorkFolder::Files::attributes(const std::string& path) {
    // A held name stays absent until written, so a pack that brought no script reports none.
    if (owner_.isHeld(path)) return std::nullopt;
    return inner_.attributes(path);
}

std::unique_ptr<platform::InputFile> WorkFolder::Files::openRead(const std::string& path) {
    if (owner_.isHeld(path)) return nullptr;
    return inner_.openRead(path);
}

std::unique_ptr<platform::OutputFile> WorkFolder::Files::openWrite(const std::string& path) {
    // Once it is opened for writing, the name is the setup's real file and is no longer hidden or
    // deleted by clear.
    auto file = inner_.openWrite(path);
    if (file) owner_.release(path);
    return file;
}

bool WorkFolder::Files::deleteFile(const std::string& path) {
    if (!inner_.deleteFile(path)) return false;
    owner_.release(path);
    return true;
}

bool WorkFolder::Files::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    if (!inner_.copyFile(from, to, failIfExists)) return false;
    owner_.release(to);
    return true;
}

bool WorkFolder::Files::moveFile(const std::string& from, const std::string& to) {
    if (!inner_.moveFile(from, to)) return false;
    // Both ends are released: the source name is gone and the destination now holds a real file.
    owner_.release(from);
    owner_.release(to);
    return true;
}

bool WorkFolder::Files::moveToFreeName(const std::string& from, const std::string& to) {
    if (!inner_.moveToFreeName(from, to)) return false;
    owner_.release(from);
    owner_.release(to);
    return true;
}

bool WorkFolder::Files::replaceFile(const std::string& from, const std::string& to) {
    if (!inner_.replaceFile(from, to)) return false;
    owner_.release(from);
    owner_.release(to);
    return true;
}

bool WorkFolder::Files::createDirectory(const std::string& path) {
    if (!inner_.createDirectory(path)) return false;
    const std::string& work = owner_.privateFolder_;
    // Only folders below the private folder, matched ignoring case, are recorded for clear to
    // remove.
    if (!work.empty() && shared::startsWithIgnoringCase(path, work)) owner_.madeFolders_.push_back(path);
    return true;
}

std::optional<std::vector<std::string>> WorkFolder::Files::listFiles(const std::string& directory) {
    auto names = inner_.listFiles(directory);
    if (names)
        std::erase_if(*names, [&](const std::string& name) {
            return owner_.isHeld(shared::withBackslash(directory) + name);
        });
    return names;
}

} // namespace client
