/*
 * Wraps the file system, registry and shell of a platform::Machine so that calls are forwarded to
 * the real ones and the changes they make are written to an ActionLog, while drives, clock,
 * processes and windows pass straight through. Files hands out wrapped OutputFiles. A file opened
 * for writing logs its result when it is closed or destroyed. A file from createNew is tracked by
 * its upper-case name in madeNew_ until a move, or a close that renames it, gives it a real name;
 * it is then logged as written there. Registry remembers the root and path behind each handle it
 * opened, so values set through that handle can be logged by full name. Removal lines are written
 * only when logRemovals is set.
 */
#include "shared/unattended/LoggingMachine.h"

#include "shared/base/TextCase.h"

#include <functional>

namespace shared {
namespace {

// A file being written: logged when it is closed, whole or not.
class LoggedOutputFile final : public platform::OutputFile {
public:
    LoggedOutputFile(std::unique_ptr<platform::OutputFile> inner, ActionLog& log, std::string path)
        : inner_(std::move(inner)), log_(log), path_(std::move(path)) {}
    // Destroyed without close(), for example when dropped after a failed write, the file is logged
    // as not written; log_ is a reference, so the log must outlive the file.
    ~LoggedOutputFile() override {
        if (!closed_) log_.write("Not written", path_);
    }
    bool write(std::span<const std::uint8_t> bytes) override { return inner_->write(bytes); }
    bool flush() override { return inner_->flush(); }
    bool close() override {
        const bool ok = inner_->close();
        // closed_ is set whether or not the inner close succeeded, so the destructor never adds a
        // second line.
        closed_ = true;
        log_.write(ok ? "Written" : "Not written", path_);
        return ok;
    }

private:
    std::unique_ptr<platform::OutputFile> inner_;
    ActionLog& log_;
    std::string path_;
    bool closed_ = false;
};

// A file made under a new name: renamed as it closes, it is written there.
class MadeNewFile final : public platform::OutputFile {
public:
    MadeNewFile(std::unique_ptr<platform::OutputFile> inner, std::function<void(const std::string&)> renamed)
        : inner_(std::move(inner)), renamed_(std::move(renamed)) {}
    bool write(std::span<const std::uint8_t> bytes) override { return inner_->write(bytes); }
    bool flush() override { return inner_->flush(); }
    // A plain close keeps the temporary name, so madeNew_ still lists it and nothing is logged.
    bool close() override { return inner_->close(); }
    bool closeAs(const std::string& to, bool& renamed) override {
        const bool ok = inner_->closeAs(to, renamed);
        // The inner file sets renamed, so a close that fails after renaming still reports the move
        // to moved().
        if (renamed) renamed_(to);
        return ok;
    }

private:
    std::unique_ptr<platform::OutputFile> inner_;
    std::function<void(const std::string&)> renamed_;
};

// The unnamed default value is shown as "(Default)": setting name "" under key K gives the line
// name K\(Default).
std::string valuePath(const std::pair<std::uint32_t, std::string>& key, const std::string& name) {
    return ActionLog_RegistryPath(key.first, key.second) + "\\" + (name.empty() ? "(Default)" : name);
}

} // namespace

// machine_ holds references to files_, registry_ and shell_, so it must be built after them, as
// the member order ensures; messages replaces the inner machine's boxes, and every other part is
// the inner machine's own.
LoggingMachine::LoggingMachine(platform::Machine& inner, ActionLog& log, platform::MessageBoxes& messages,
                               bool logRemovals)
    : files_(inner.files, log, logRemovals), registry_(inner.registry, log, logRemovals), shell_(inner.shell, log, logRemovals),
      machine_{files_, inner.drives, registry_, shell_, messages, inner.clock, inner.processes, inner.windows} {}

std::unique_ptr<platform::OutputFile> LoggingMachine::Files::openWrite(const std::string& path) {
    // A temporary file of our own, made new, is written again: no action yet.
    const std::string key = toUpper(path);
    // Both sides are in upper case, so a temporary made as a.tmp and reopened as A.TMP is still
    // recognised and its write is not logged.
    for (const std::string& made : madeNew_)
        if (made == key) return inner_.openWrite(path);
    auto file = inner_.openWrite(path);
    // A file that cannot be opened is logged as not written at once, and no wrapper is made.
    if (!file) {
        log_.write("Not written", path);
        return nullptr;
    }
    return std::make_unique<LoggedOutputFile>(std::move(file), log_, path);
}

std::unique_ptr<platform::OutputFile> LoggingMachine::Files::createNew(const std::string& path) {
    auto file = inner_.createNew(path);
    // A failed create leaves madeNew_ untouched and logs nothing.
    if (!file) return nullptr;
    madeNew_.push_back(toUpper(path));
    // The callback captures this and the original path, so Files must outlive the returned file; a
    // closing rename reaches moved() with that path as the source.
    return std::make_unique<MadeNewFile>(std::move(file), [this, path](const std::string& to) { moved(path, to); });
}

void LoggingMachine::Files::moved(const std::string& from, const std::string& to) {
    // The moved-to name holds other bytes now, whatever was made there.
    forget(to);
    // Only a tracked temporary moved away logs "Written"; moving an ordinary file logs nothing.
    if (forget(from)) log_.write("Written", to);
}

bool LoggingMachine::Files::moveFile(const std::string& from, const std::string& to) {
    if (!inner_.moveFile(from, to)) return false;
    moved(from, to);
    return true;
}

bool LoggingMachine::Files::moveToFreeName(const std::string& from, const std::string& to) {
    if (!inner_.moveToFreeName(from, to)) return false;
    moved(from, to);
    return true;
}

bool LoggingMachine::Files::replaceFile(const std::string& from, const std::string& to) {
    // A temporary file that replaces its file in one step is no action of its
    // own; the file it replaced keeps what it was (a temporary one stays one).
    const bool ok = inner_.replaceFile(from, to);
    // Only the source is forgotten: to stays tracked if it was itself a temporary, and nothing is
    // logged.
    if (ok) forget(from);
    return ok;
}

bool LoggingMachine::Files::forget(const std::string& path) {
    const std::string key = toUpper(path);
    // Linear search: the match is overwritten by the last entry and popped, so order is not kept,
    // and a path made new twice loses one entry per call.
    for (std::size_t i = 0; i < madeNew_.size(); ++i)
        if (madeNew_[i] == key) {
            madeNew_[i] = std::move(madeNew_.back());
            madeNew_.pop_back();
            return true;
        }
    return false;
}

bool LoggingMachine::Files::deleteFile(const std::string& path) {
    const bool ok = inner_.deleteFile(path);
    // A failed delete is never logged; a successful one is logged only with logRemovals_.
    if (ok && logRemovals_) log_.write("Removed", path);
    return ok;
}

bool LoggingMachine::Files::createDirectory(const std::string& path) {
    const bool ok = inner_.createDirectory(path);
    // Folder creation is logged whether or not logRemovals_ is set; a failure logs nothing.
    if (ok) log_.write("Folder", path);
    return ok;
}

bool LoggingMachine::Files::removeDirectory(const std::string& path) {
    const bool ok = inner_.removeDirectory(path);
    if (ok && logRemovals_) log_.write("Removed folder", path);
    return ok;
}

std::int32_t LoggingMachine::Registry::createKey(std::uint32_t root, const std::string& path,
                                                 platform::RegistryKey& key) {
    const std::int32_t status = inner_.createKey(root, path, key);
    // Only a successful create records the handle's root and path, for the value lines of
    // setValue.
    if (status == 0) open_[key] = {root, path};
    return status;
}

std::int32_t LoggingMachine::Registry::openKey(std::uint32_t root, const std::string& path,
                                               platform::RegistryKey& key) {
    const std::int32_t status = inner_.openKey(root, path, key);
    if (status == 0) open_[key] = {root, path};
    return status;
}

std::int32_t LoggingMachine::Registry::setValue(platform::RegistryKey key, const std::string& name,
                                                std::uint32_t type, std::span<const std::uint8_t> data) {
    const std::int32_t status = inner_.setValue(key, name, type, data);
    // A handle not opened through this wrapper, or already closed, has no name, so its value is
    // set but not logged; a known handle logs success or failure.
    if (const auto found = open_.find(key); found != open_.end())
        log_.write(status == 0 ? "Registry" : "Registry not written", valuePath(found->second, name));
    return status;
}

std::int32_t LoggingMachine::Registry::closeKey(platform::RegistryKey key) {
    // The name is dropped before the close is forwarded, even when that close fails.
    open_.erase(key);
    return inner_.closeKey(key);
}

std::int32_t LoggingMachine::Registry::deleteKey(std::uint32_t root, const std::string& path) {
    const std::int32_t status = inner_.deleteKey(root, path);
    // Keys and values are removed by root and path, so no open handle is needed for their lines.
    if (status == 0 && logRemovals_) log_.write("Removed registry key", ActionLog_RegistryPath(root, path));
    return status;
}

std::int32_t LoggingMachine::Registry::deleteValue(std::uint32_t root, const std::string& path,
                                                   const std::string& name) {
    const std::int32_t status = inner_.deleteValue(root, path, name);
    if (status == 0 && logRemovals_) log_.write("Removed registry value", valuePath({root, path}, name));
    return status;
}

bool LoggingMachine::Shell::writeShellLink(const std::string& linkPath, const std::string& target,
                                           const platform::ShellLinkDetails& details) {
    const bool ok = inner_.writeShellLink(linkPath, target, details);
    // A shortcut is logged whether or not it was written, and whether or not logRemovals_ is set.
    log_.write(ok ? "Shortcut" : "Not written", linkPath);
    return ok;
}

bool LoggingMachine::Shell::moveToRecycleBin(const std::string& path) {
    const bool ok = inner_.moveToRecycleBin(path);
    if (ok && logRemovals_) log_.write("Recycled", path);
    return ok;
}

} // namespace shared
