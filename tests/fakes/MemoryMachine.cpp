/*
 * Keeps the platform fakes entirely in memory: files and folders live in an ordered map from
 * upper-case, backslash-separated keys to nodes, and every public file call turns a path into a
 * key through key() and then resolve(), which follows links. Failures set a FileError that is
 * shared by pointer with each open output file, as is the free-space budget, so one limit and one
 * last error cover every file. Registry keys are a map from (root, path) to a map of value names,
 * and handles point at key names. The shell writes links and recycles files through the file
 * system it was given, and the machine's constructor seeds folders, a drive and special folders.
 */
#include "tests/fakes/MemoryMachine.h"

#include "shared/base/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace fakes {

using platform::FileAttributes;

// ---------------------------------------------------------------- files

std::string MemoryFileSystem::key(const std::string& path) {
    // Names compare as Windows compares them (its upper-case table).
    std::string k = shared::toUpper(path);
    // After upper-casing, "/" becomes "\", so "c:/a/b" and "C:\A\B" give the same key "C:\A\B".
    std::replace(k.begin(), k.end(), '/', '\\');
    // "C:\" keeps its backslash; "C:\A\" names the same as "C:\A".
    while (k.size() > 3 && k.back() == '\\') k.pop_back();
    return k;
}

namespace {

// Examples: "C:\A\B" gives "C:\A"; "C:\A" gives "C:\"; "C:\" and a key with no backslash give
// empty, which means no parent, so parentExists refuses it and addDirectory stops climbing.
std::string parentKey(const std::string& k) {
    auto pos = k.find_last_of('\\');
    if (pos == std::string::npos) return {};
    if (pos == 2 && k.size() > 3) return k.substr(0, 3);  // below a drive root
    if (pos == 2) return {};                              // the root itself
    return k.substr(0, pos);
}

// Matches only a three-character drive root such as "C:\", which key() leaves with its backslash.
bool isRoot(const std::string& k) { return k.size() == 3 && k[1] == ':' && k[2] == '\\'; }

bool badName(const std::string& k) {
    // Characters Windows refuses in a file name (the drive colon aside).
    for (std::size_t i = 0; i < k.size(); ++i) {
        char c = k[i];
        if (c == '<' || c == '>' || c == '|' || c == '"' || c == '*' || c == '?') return true;
        // A colon is allowed only at index 1, as in "C:".
        if (c == ':' && i != 1) return true;
    }
    // An empty key, which is also what resolve gives for links that lead in a circle, counts as a
    // bad name, so such paths are refused where badName is checked.
    return k.empty();
}

// Reads through a shared pointer to the node's byte vector; since openWrite gives an existing file
// a new vector, a reader opened before that keeps the old contents.
class MemoryInputFile final : public platform::InputFile {
public:
    explicit MemoryInputFile(std::shared_ptr<std::vector<std::uint8_t>> b) : bytes_(std::move(b)) {}
    std::uint64_t size() const override { return bytes_->size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        if (offset >= bytes_->size()) return 0;
        // Example: 10 bytes, offset 8, a 5-byte buffer: 2 bytes are copied and 2 returned.
        std::size_t n = std::min<std::uint64_t>(buffer.size(), bytes_->size() - offset);
        if (n) std::memcpy(buffer.data(), bytes_->data() + offset, n);
        return n;
    }

private:
    std::shared_ptr<std::vector<std::uint8_t>> bytes_;
};

// Appends to the node's byte vector, so the file's contents grow as writes arrive and fileBytes
// sees them before close.
class MemoryOutputFile final : public platform::OutputFile {
public:
    // rename: how the file is renamed while open (a file made by createNew);
    // nothing: it cannot be.
    MemoryOutputFile(std::shared_ptr<std::vector<std::uint8_t>> b, std::shared_ptr<std::optional<std::uint64_t>> space,
                     std::shared_ptr<platform::FileError> lastError,
                     std::function<bool(const std::string&)> rename = {})
        : bytes_(std::move(b)), space_(std::move(space)), lastError_(std::move(lastError)), rename_(std::move(rename)) {}
    bool write(std::span<const std::uint8_t> bytes) override {
        std::size_t n = bytes.size();
        // With a limit set, a write is clipped to what is left. Example: 3 bytes left and 5
        // written: 3 are stored, the budget drops to 0 and the write fails with DiskFull.
        if (*space_) n = static_cast<std::size_t>(std::min<std::uint64_t>(n, **space_));
        bytes_->insert(bytes_->end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        if (*space_) **space_ -= n;
        if (n != bytes.size()) {
            failed_ = true;
            *lastError_ = platform::FileError::DiskFull;
        }
        // failed_ is never cleared, so after one short write every later write, flush and close on
        // this file report failure.
        return !failed_;
    }
    bool flush() override { return !failed_; }
    bool close() override { return !failed_; }
    bool closeAs(const std::string& to, bool& renamed) override {
        // A rename is tried only when no write failed and a rename function was given; the result
        // of close is returned whether or not the rename happened.
        renamed = !failed_ && rename_ && rename_(to);
        return close();
    }

private:
    std::shared_ptr<std::vector<std::uint8_t>> bytes_;
    // Shared with the file system and every other open file; an empty optional means no limit.
    std::shared_ptr<std::optional<std::uint64_t>> space_;
    std::shared_ptr<platform::FileError> lastError_;
    std::function<bool(const std::string&)> rename_;
    bool failed_ = false;
};

} // namespace

// Scans the key's prefixes from the first name after the drive root; at the first prefix that is a
// link it splices the link's target in front of the rest and starts over. Example: link "C:\L"
// leading to "D:\X" turns "C:\L\F" into "D:\X\F". The loop ends when a pass replaces nothing.
std::string MemoryFileSystem::resolve(std::string k, bool followLast) const {
    // A path runs through at most this many links (Windows stops there too).
    constexpr int kMaxLinks = 40;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        bool replaced = false;
        // Searching from index 3 skips the drive root's own backslash at index 2.
        for (std::size_t end = k.find('\\', 3);; end = k.find('\\', end + 1)) {
            const std::size_t stop = end == std::string::npos ? k.size() : end;
            // Without followLast the whole key is never looked up, so a link at the last name
            // stays as it is.
            if (stop == k.size() && !followLast) break;
            const auto it = nodes_.find(k.substr(0, stop));
            if (it != nodes_.end() && !it->second.linkTarget.empty()) {
                k = it->second.linkTarget + k.substr(stop);
                replaced = true;
                break;
            }
            if (end == std::string::npos) break;
        }
        if (!replaced) return k;
    }
    // More than kMaxLinks replacements give an empty key, which matches no node.
    return {};
}

// The parent must be an existing folder node; a file as parent, or no parent at all, gives false.
bool MemoryFileSystem::parentExists(const std::string& k) const {
    auto p = parentKey(k);
    if (p.empty()) return false;
    auto it = nodes_.find(p);
    return it != nodes_.end() && it->second.directory;
}

// A key matches a protected path when equal to it or below it: the protected path is a prefix and
// is followed by "\", or itself ends in "\" (a drive root). Example: protecting "C:\A" covers
// "C:\A\B" but not "C:\AB".
bool MemoryFileSystem::isProtected(const std::string& k) const {
    for (const auto& p : protected_) {
        if (k == p || (k.size() > p.size() && k.compare(0, p.size(), p) == 0 &&
                       (p.back() == '\\' || k[p.size()] == '\\')))
            return true;
    }
    return false;
}

bool MemoryFileSystem::hasChildren(const std::string& k) const {
    // The root already ends in "\", so it is not doubled.
    std::string prefix = isRoot(k) ? k : k + "\\";
    // The map is sorted, so the first key not below the prefix is the only one to check: any child
    // starts with the prefix and sorts at or after it.
    auto it = nodes_.lower_bound(prefix);
    return it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Parents are added first by recursion, so every folder on the way exists; a node already at the
// key keeps its id and is marked a folder. An empty key, from links in a circle, adds nothing.
void MemoryFileSystem::addDirectory(const std::string& path) {
    auto k = at(path);
    if (k.empty()) return;
    auto p = parentKey(k);
    if (!p.empty()) addDirectory(p);
    Node& n = nodes_[k];
    if (n.id == 0) n.id = nextId_++;
    n.directory = true;
    n.attributes.directory = true;
}

void MemoryFileSystem::addFile(const std::string& path, const std::string& content,
                               FileAttributes attributes) {
    addFile(path, std::vector<std::uint8_t>(content.begin(), content.end()), attributes);
}

void MemoryFileSystem::addFile(const std::string& path, const std::vector<std::uint8_t>& content,
                               FileAttributes attributes) {
    // Whatever node was at the key is replaced by a fresh one with a new id; the directory flag in
    // the attributes is forced off.
    auto k = at(path);
    auto p = parentKey(k);
    if (!p.empty()) addDirectory(p);
    Node n;
    n.attributes = attributes;
    n.attributes.directory = false;
    n.bytes = std::make_shared<std::vector<std::uint8_t>>(content);
    n.id = nextId_++;
    nodes_[k] = n;
}

// The target is stored as a key and followed only when a path is looked up; the link's own path is
// resolved without its last name, so links on the way are followed but the link takes the name
// itself. Its folder is not created here.
void MemoryFileSystem::addLink(const std::string& path, const std::string& target) {
    Node n;
    n.linkTarget = key(target);
    n.id = nextId_++;
    nodes_[resolve(key(path), false)] = n;
}

std::optional<std::vector<std::uint8_t>> MemoryFileSystem::fileBytes(const std::string& path) const {
    auto it = nodes_.find(at(path));
    if (it == nodes_.end() || it->second.directory) return std::nullopt;
    // The caller gets its own copy of the bytes, not the node's shared vector.
    return *it->second.bytes;
}

std::optional<std::string> MemoryFileSystem::fileText(const std::string& path) const {
    auto b = fileBytes(path);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}

bool MemoryFileSystem::isFile(const std::string& path) const {
    auto it = nodes_.find(at(path));
    return it != nodes_.end() && !it->second.directory;
}

bool MemoryFileSystem::isDirectory(const std::string& path) const {
    auto it = nodes_.find(at(path));
    return it != nodes_.end() && it->second.directory;
}

// Splits on LF and drops one CR before it. Example: "a\r\nb\n" gives {"a","b"} (a final LF adds no
// empty line), and "a\n\nb" gives {"a","","b"}.
std::vector<std::string> MemoryFileSystem::fileLines(const std::string& path) const {
    std::vector<std::string> lines;
    const std::string text = fileText(path).value_or("");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// In map order, link nodes included.
std::vector<std::string> MemoryFileSystem::allPaths() const {
    std::vector<std::string> out;
    for (const auto& [k, n] : nodes_) out.push_back(k);
    return out;
}

// Protect, lock and unlock store the resolved key, so a link path protects or locks what it leads
// to.
void MemoryFileSystem::protect(const std::string& path) { protected_.insert(at(path)); }
void MemoryFileSystem::setFreeSpace(std::optional<std::uint64_t> bytes) { *freeSpace_ = bytes; }
void MemoryFileSystem::lockFile(const std::string& path) { locked_.insert(at(path)); }
void MemoryFileSystem::unlockFile(const std::string& path) { locked_.erase(at(path)); }

std::optional<FileAttributes> MemoryFileSystem::attributes(const std::string& path) {
    auto it = nodes_.find(at(path));
    if (it == nodes_.end()) return std::nullopt;
    return it->second.attributes;
}

std::unique_ptr<platform::InputFile> MemoryFileSystem::openRead(const std::string& path) {
    auto it = nodes_.find(at(path));
    if (it == nodes_.end() || it->second.directory) return nullptr;
    // The reader shares the node's byte vector.
    return std::make_unique<MemoryInputFile>(it->second.bytes);
}

// The checks run in this order, so the first failing one decides the error lastError reports:
// length, bad name or root, protection, lock, missing parent, then an existing folder or read-only
// file.
std::unique_ptr<platform::OutputFile> MemoryFileSystem::openWrite(const std::string& path) {
    using platform::FileError;
    auto k = at(path);
    // The comma expression records the error and then returns nullptr.
    if (tooLong(k)) return fail(FileError::PathTooLong), nullptr;
    if (badName(k) || isRoot(k)) return fail(FileError::Other), nullptr;
    if (isProtected(k)) return fail(FileError::AccessDenied), nullptr;
    if (locked_.count(k)) return fail(FileError::InUse), nullptr;
    if (!parentExists(k)) return fail(FileError::NotFound), nullptr;
    auto it = nodes_.find(k);
    if (it != nodes_.end()) {
        if (it->second.directory || it->second.attributes.readOnly) return fail(FileError::AccessDenied), nullptr;
        // Truncates by giving the node a new empty vector; its id and attributes are kept.
        it->second.bytes = std::make_shared<std::vector<std::uint8_t>>();
        return std::make_unique<MemoryOutputFile>(it->second.bytes, freeSpace_, lastError_);
    }
    // A new file gets a fresh id and default attributes.
    Node n;
    n.bytes = std::make_shared<std::vector<std::uint8_t>>();
    n.id = nextId_++;
    nodes_[k] = n;
    return std::make_unique<MemoryOutputFile>(n.bytes, freeSpace_, lastError_);
}

std::unique_ptr<platform::OutputFile> MemoryFileSystem::createNew(const std::string& path) {
    // Any name taken, a link's too, even one leading nowhere.
    if (nodes_.count(resolve(key(path), false))) return fail(platform::FileError::Other), nullptr;
    if (!openWrite(path)) return nullptr;
    // at(path) finds the node openWrite just made, since the name was checked not to be a link.
    const Node& made = nodes_.at(at(path));
    // Open for renaming: it follows its node (by number) wherever it went.
    const std::uint64_t id = made.id;
    return std::make_unique<MemoryOutputFile>(made.bytes, freeSpace_, lastError_, [this, id](const std::string& to) {
        const auto it = std::find_if(nodes_.begin(), nodes_.end(), [id](const auto& n) { return n.second.id == id; });
        if (it == nodes_.end()) return fail(platform::FileError::NotFound);
        return moveToFreeName(it->first, to);
    });
}

bool MemoryFileSystem::moveToFreeName(const std::string& from, const std::string& to) {
    // Taken as createNew sees it: a link's name too, even one leading nowhere.
    if (nodes_.count(resolve(key(to), false))) return fail(platform::FileError::Other);
    return moveFile(from, to);
}

// Writes into the error shared with every open output file.
bool MemoryFileSystem::fail(platform::FileError error) {
    *lastError_ = error;
    return false;
}

bool MemoryFileSystem::deleteFile(const std::string& path) {
    using platform::FileError;
    // The last name is followed too, so deleting a link path deletes what it leads to.
    auto k = at(path);
    auto it = nodes_.find(k);
    if (it == nodes_.end()) return fail(FileError::NotFound);
    // Folders, protected paths and read-only files give AccessDenied; a lock is checked only after
    // these.
    if (it->second.directory || isProtected(k) || it->second.attributes.readOnly) return fail(FileError::AccessDenied);
    if (locked_.count(k)) return fail(FileError::InUse);
    nodes_.erase(it);
    return true;
}

// A missing source or a folder returns false without touching lastError; failures inside openWrite
// do set it.
bool MemoryFileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    auto src = nodes_.find(at(from));
    if (src == nodes_.end() || src->second.directory) return false;
    // The bytes are copied out before openWrite, which gives an existing destination a new empty
    // vector; so copying a file onto itself keeps its contents.
    auto bytes = *src->second.bytes;
    auto k = at(to);
    auto dst = nodes_.find(k);
    // An existing file is overwritten unless failIfExists; an existing folder always refuses.
    if (dst != nodes_.end() && (failIfExists || dst->second.directory)) return false;
    auto out = openWrite(to);
    if (!out) return false;
    out->write(bytes);
    // The write's result is not checked, but a short write leaves the file failed, so close
    // reports it.
    return out->close();
}

bool MemoryFileSystem::moveFile(const std::string& from, const std::string& to) {
    using platform::FileError;
    // Both ends are resolved without the last name, so a link is moved as itself and not what it
    // leads to.
    auto kf = resolve(key(from), false);
    auto kt = resolve(key(to), false);
    auto src = nodes_.find(kf);
    if (src == nodes_.end()) return fail(FileError::NotFound);
    if (tooLong(kt)) return fail(FileError::PathTooLong);
    // AccessDenied covers a folder as source, protection at either end and paths marked with
    // failMoves at either end.
    if (src->second.directory || isProtected(kf) || isProtected(kt) || unmovable_.count(kf) || unmovable_.count(kt))
        return fail(FileError::AccessDenied);
    if (locked_.count(kf)) return fail(FileError::InUse);
    // A missing destination folder and a bad destination name both report NotFound.
    if (!parentExists(kt) || badName(kt)) return fail(FileError::NotFound);
    auto dst = nodes_.find(kt);
    if (dst != nodes_.end() && locked_.count(kt)) return fail(FileError::InUse);
    if (dst != nodes_.end() && dst->second.directory) return fail(FileError::AccessDenied);
    // The whole node moves, id, attributes and shared bytes included, so identity stays the same
    // and files still open keep writing into it.
    Node n = src->second;
    nodes_.erase(src);
    nodes_[kt] = n;
    return true;
}

// Adds a read-only check on the destination, which moveFile alone does not make, then moves.
bool MemoryFileSystem::replaceFile(const std::string& from, const std::string& to) {
    const auto kt = resolve(key(to), false);
    const auto dst = nodes_.find(kt);
    if (dst != nodes_.end() && dst->second.attributes.readOnly) return fail(platform::FileError::AccessDenied);
    return moveFile(from, to);
}

bool MemoryFileSystem::setReadOnly(const std::string& path, bool readOnly) {
    const auto k = at(path);
    const auto it = nodes_.find(k);
    // Failing here returns false without setting lastError.
    if (it == nodes_.end() || it->second.directory || isProtected(k)) return false;
    it->second.attributes.readOnly = readOnly;
    return true;
}

// Unlike addDirectory, creates one level only: the parent must already be a folder, and any
// existing node at the name gives Other.
bool MemoryFileSystem::createDirectory(const std::string& path) {
    using platform::FileError;
    auto k = at(path);
    if (tooLong(k)) return fail(FileError::PathTooLong);
    if (isProtected(k)) return fail(FileError::AccessDenied);
    if (badName(k) || isRoot(k) || nodes_.count(k) || !parentExists(k)) return fail(FileError::Other);
    Node n;
    n.id = nextId_++;
    n.directory = true;
    n.attributes.directory = true;
    nodes_[k] = n;
    return true;
}

bool MemoryFileSystem::removeDirectory(const std::string& path) {
    auto k = at(path);
    auto it = nodes_.find(k);
    // Only an existing, empty, non-root, unprotected folder is removed; failures leave lastError
    // as it was.
    if (it == nodes_.end() || !it->second.directory || isRoot(k) || hasChildren(k) || isProtected(k))
        return false;
    nodes_.erase(it);
    return true;
}

std::optional<std::vector<std::string>> MemoryFileSystem::listFiles(const std::string& directory) {
    auto k = at(directory);
    auto it = nodes_.find(k);
    if (it == nodes_.end() || !it->second.directory || unlistable_.count(k)) return std::nullopt;
    std::string prefix = isRoot(k) ? k : k + "\\";
    std::vector<std::string> names;
    // Scans the sorted keys that start with the prefix, which are exactly the entries below the
    // folder.
    for (auto n = nodes_.lower_bound(prefix); n != nodes_.end() && n->first.compare(0, prefix.size(), prefix) == 0;
         ++n) {
        std::string name = n->first.substr(prefix.size());
        // Skips entries deeper than one level.
        if (name.find('\\') != std::string::npos) continue;
        // A link is listed as what it leads to (a file when it leads nowhere).
        bool directory = n->second.directory;
        if (!n->second.linkTarget.empty()) {
            // resolve follows the last name too, so a chain of links ends at its final target; a
            // missing target counts as a file.
            const auto target = nodes_.find(resolve(n->first));
            directory = target != nodes_.end() && target->second.directory;
        }
        if (!directory) names.push_back(name);
    }
    // Folders are left out; names come back in the map's sorted upper-case order.
    return names;
}

std::optional<platform::FileIdentity> MemoryFileSystem::identity(const std::string& path) {
    const auto k = at(path);
    const auto it = nodes_.find(k);
    if (it == nodes_.end()) return std::nullopt;
    // Links are followed, so a link and its target give the same identity. Example: "c:\a" gives
    // volume byte 'C'.
    return platform::FileIdentity{static_cast<std::uint8_t>(k[0]), it->second.id};
}

bool MemoryFileSystem::isLink(const std::string& path) {
    // The last name is not followed, so the link's own node is found.
    const auto it = nodes_.find(resolve(key(path), false));
    return it != nodes_.end() && !it->second.linkTarget.empty();
}

// ---------------------------------------------------------------- drives

std::uint32_t MemoryDrives::driveType(const std::string& root) {
    auto it = drives.find(MemoryFileSystem::key(root));
    // A root not in drives gives type 1; a known one gives its stored type.
    return it == drives.end() ? 1 : it->second.type;
}

platform::FreeSpaceQuery MemoryDrives::freeBytesAvailable(const std::string& root, std::uint64_t& bytes) {
    // Every root asked is recorded, even when the call then reports NotAvailable.
    queriedRoots.push_back(root);
    if (!extendedCallAvailable) return platform::FreeSpaceQuery::NotAvailable;
    auto it = drives.find(MemoryFileSystem::key(root));
    if (it == drives.end() || !it->second.ok) return platform::FreeSpaceQuery::Failed;
    bytes = it->second.freeBytes;
    return platform::FreeSpaceQuery::Ok;
}

bool MemoryDrives::diskFreeSpace(const std::string& root, std::uint32_t& bytesPerSector,
                                 std::uint32_t& sectorsPerCluster, std::uint32_t& freeClusters) {
    auto it = drives.find(MemoryFileSystem::key(root));
    if (it == drives.end() || !it->second.ok) return false;
    bytesPerSector = 512;
    sectorsPerCluster = 8;
    // Clusters are 512 × 8 = 4096 bytes, and free clusters are freeBytes / 4096 rounded down and
    // clamped to 32 bits. Example: 10 GiB gives 2621440.
    auto clusters = it->second.freeBytes / 4096;
    freeClusters = static_cast<std::uint32_t>(std::min<std::uint64_t>(clusters, 0xFFFFFFFFu));
    return true;
}

// ---------------------------------------------------------------- registry

namespace {
// Status codes the registry methods return; 0 means success.
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kInvalidHandle = 6;

std::string upper(const std::string& s) { return shared::toUpper(s); }
} // namespace

// Four consecutive root values are accepted; any other gives kInvalidHandle.
bool MemoryRegistry::validRoot(std::uint32_t root) { return root >= 0x80000000u && root <= 0x80000003u; }

// Example: "\Software\X\" becomes "SOFTWARE\X"; an empty result names the root itself.
MemoryRegistry::KeyName MemoryRegistry::name(std::uint32_t root, const std::string& path) {
    std::string p = upper(path);
    while (!p.empty() && p.back() == '\\') p.pop_back();
    while (!p.empty() && p.front() == '\\') p.erase(p.begin());
    return {root, p};
}

bool MemoryRegistry::keyExists(std::uint32_t root, const std::string& path) const {
    return keys_.count(name(root, path)) != 0;
}

std::optional<MemoryRegistry::Value> MemoryRegistry::value(std::uint32_t root, const std::string& path,
                                                           const std::string& valueName) const {
    auto it = keys_.find(name(root, path));
    if (it == keys_.end()) return std::nullopt;
    auto v = it->second.find(upper(valueName));
    if (v == it->second.end()) return std::nullopt;
    return v->second;
}

std::optional<std::string> MemoryRegistry::stringValue(std::uint32_t root, const std::string& path,
                                                       const std::string& valueName) const {
    auto v = value(root, path, valueName);
    // Only values of type 1 are read as strings; one trailing NUL is dropped.
    if (!v || v->type != 1) return std::nullopt;
    std::string s(v->data.begin(), v->data.end());
    if (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

void MemoryRegistry::addKey(std::uint32_t root, const std::string& path) {
    platform::RegistryKey k;
    // The handle is closed at once, so openHandles is unchanged.
    if (createKey(root, path, k) == 0) closeKey(k);
}

std::int32_t MemoryRegistry::createKey(std::uint32_t root, const std::string& path,
                                       platform::RegistryKey& key) {
    if (!validRoot(root)) return kInvalidHandle;
    auto n = name(root, path);
    // Every missing level is created, as the system does.
    std::string partial;
    std::size_t start = 0;
    // Creates each level in turn: "A\B\C" makes "A", "A\B" and "A\B\C". An empty path creates
    // nothing but still gets a handle.
    while (start <= n.second.size() && !n.second.empty()) {
        auto pos = n.second.find('\\', start);
        partial = n.second.substr(0, pos);
        // operator[] leaves a key that already exists, and its values, as they are.
        keys_[{root, partial}];
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    // Handles count up from 0x100 and are not reused after closing.
    key = nextHandle_++;
    handles_[key] = n;
    return 0;
}

std::int32_t MemoryRegistry::openKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) {
    if (!validRoot(root)) return kInvalidHandle;
    auto n = name(root, path);
    // The root (empty path) always opens; any other key must exist.
    if (!n.second.empty() && !keys_.count(n)) return kFileNotFound;
    key = nextHandle_++;
    handles_[key] = n;
    return 0;
}

std::int32_t MemoryRegistry::setValue(platform::RegistryKey key, const std::string& valueName,
                                      std::uint32_t type, std::span<const std::uint8_t> data) {
    auto h = handles_.find(key);
    if (h == handles_.end()) return kInvalidHandle;
    // The value goes to the key name the handle was opened on; operator[] makes that key entry
    // again if it has been deleted meanwhile.
    keys_[h->second][upper(valueName)] = Value{type, std::vector<std::uint8_t>(data.begin(), data.end())};
    return 0;
}

std::int32_t MemoryRegistry::closeKey(platform::RegistryKey key) {
    // An unknown or already closed handle gives kInvalidHandle.
    return handles_.erase(key) ? 0 : kInvalidHandle;
}

std::int32_t MemoryRegistry::deleteKey(std::uint32_t root, const std::string& path) {
    if (!validRoot(root)) return kInvalidHandle;
    auto n = name(root, path);
    // The root itself cannot be deleted.
    if (n.second.empty()) return kAccessDenied;
    auto it = keys_.find(n);
    if (it == keys_.end()) return kFileNotFound;
    // Looks at the entry sorted right after the key and refuses when it is a subkey, one starting
    // with the key's path and "\".
    auto next = std::next(it);
    if (next != keys_.end() && next->first.first == root &&
        next->first.second.compare(0, n.second.size() + 1, n.second + "\\") == 0)
        return kAccessDenied;  // has subkeys
    keys_.erase(it);
    return 0;
}

std::int32_t MemoryRegistry::valueNames(std::uint32_t root, const std::string& path,
                                       std::vector<std::string>& names) {
    // Cleared first, so a failure leaves the list empty.
    names.clear();
    if (!validRoot(root)) return kInvalidHandle;
    auto it = keys_.find(name(root, path));
    if (it == keys_.end()) return kFileNotFound;
    for (const auto& [valueName, v] : it->second) names.push_back(valueName);
    return 0;
}

std::int32_t MemoryRegistry::deleteValue(std::uint32_t root, const std::string& path, const std::string& valueName) {
    if (!validRoot(root)) return kInvalidHandle;
    auto it = keys_.find(name(root, path));
    if (it == keys_.end()) return kFileNotFound;
    // erase returns how many were removed, so a missing value gives kFileNotFound.
    return it->second.erase(upper(valueName)) ? 0 : kFileNotFound;
}

std::int32_t MemoryRegistry::queryValue(std::uint32_t root, const std::string& path, const std::string& valueName,
                                       std::uint32_t& type, std::vector<std::uint8_t>& data) {
    // Cleared first; type is left untouched on failure.
    data.clear();
    if (!validRoot(root)) return kInvalidHandle;
    const auto v = value(root, path, valueName);
    if (!v) return kFileNotFound;
    type = v->type;
    data = v->data;
    return 0;
}

void MemoryRegistry::addValue(std::uint32_t root, const std::string& path, const std::string& valueName,
                              std::uint32_t type, const std::vector<std::uint8_t>& data) {
    // Makes every level of the key first, leaving no handle open.
    addKey(root, path);
    keys_[name(root, path)][upper(valueName)] = Value{type, data};
}

// ---------------------------------------------------------------- shell

std::optional<std::string> MemoryShell::specialFolder(int csidl) {
    auto it = specialFolders.find(csidl);
    if (it == specialFolders.end()) return std::nullopt;
    return it->second;
}

bool MemoryShell::writeShellLink(const std::string& linkPath, const std::string& target,
                                 const platform::ShellLinkDetails& details) {
    // The link file goes through openWrite, so its checks apply; the link is recorded only when
    // the file can be opened.
    auto out = files_.openWrite(linkPath);
    if (!out) return false;
    std::string body = "LINK " + target;
    out->write(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    out->close();
    // Recorded under key(), so tests look it up in upper case.
    links[MemoryFileSystem::key(linkPath)] = Link{target, details};
    return true;
}

bool MemoryShell::moveToRecycleBin(const std::string& path) {
    if (!recycleBinAvailable) return false;
    const auto a = files_.attributes(path);
    // A missing path or a folder fails before anything is deleted.
    if (!a || a->directory) return false;
    // The bytes are taken before deleteFile removes the node, so they survive in the bin;
    // deleteFile's read-only, protection and lock checks decide whether the move happens.
    auto bytes = files_.fileBytes(path);
    if (!bytes || !files_.deleteFile(path)) return false;
    recycleBin.push_back({path, std::move(*bytes)});
    return true;
}

std::vector<std::string> MemoryShell::recycledPaths() const {
    std::vector<std::string> paths;
    for (const RecycledFile& file : recycleBin) paths.push_back(MemoryFileSystem::key(file.path));
    return paths;
}

std::string MemoryShell::browseForFolder(const std::string& title) {
    browseTitles.push_back(title);
    // No scripted answer left gives an empty string.
    if (browseAnswers.empty()) return {};
    auto a = browseAnswers.front();
    browseAnswers.pop_front();
    return a;
}

// ---------------------------------------------------------------- message boxes

platform::MessageResult ScriptedMessageBoxes::show(const std::string& text, platform::MessageButtons buttons,
                                                   platform::MessageIcon icon, const std::string& title) {
    // Recorded first, so onShow gets the entry through shown.back().
    shown.push_back({text, buttons, icon, title});
    if (onShow) onShow(shown.back());
    // A scripted answer is used even for an OK-only box.
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    return buttons == platform::MessageButtons::Ok ? platform::MessageResult::Ok : unscriptedAnswer;
}

// ---------------------------------------------------------------- clock, processes, windows

double FakeClock::secondsSinceMidnight() {
    // onRead can change now, for example by advancing it, before the value is returned.
    if (onRead) onRead(*this);
    return now;
}

void FakeClock::sleepMilliseconds(std::uint32_t ms) {
    sleeps.push_back(ms);
    // Example: 1500 ms advances the clock by 1.5 seconds.
    advance(ms / 1000.0);
}

void FakeClock::advance(double seconds) {
    now += seconds;
    while (now >= 86400.0) now -= 86400.0;
}

std::uint32_t FakeProcesses::start(const std::string& commandLine, bool focus) {
    started.push_back(commandLine);
    startedWithFocus.push_back(focus);
    // The first started process gets 1001, the next 1002; with failStarts the command line is
    // still recorded but 0 is returned.
    return failStarts ? 0 : static_cast<std::uint32_t>(1000 + started.size());
}

std::vector<platform::WindowId> FakeWindowList::topLevelWindows() {
    std::vector<platform::WindowId> ids;
    for (const auto& w : windows) ids.push_back(w.id);
    return ids;
}

std::string FakeWindowList::windowTitle(platform::WindowId window) {
    for (const auto& w : windows)
        if (w.id == window) return w.title;
    return {};
}

bool FakeWindowList::postClose(platform::WindowId window) {
    auto it = std::find_if(windows.begin(), windows.end(), [&](const Window& w) { return w.id == window; });
    // Unknown windows are not recorded as close requests.
    if (it == windows.end()) return false;
    closeRequests.push_back(window);
    // A window that ignores requests stays in the list and is still recorded.
    if (it->closesOnRequest) windows.erase(it);
    return true;
}

void FakeWindowList::processPendingEvents() {
    ++pendingEventRuns;
    if (onPendingEvents) onPendingEvents();
}

// ---------------------------------------------------------------- the machine

MemoryMachine::MemoryMachine() {
    // addDirectory also creates parents, so "C:\" and the folders on the way exist too.
    files.addDirectory("C:\\WINDOWS\\SYSTEM32");
    files.addDirectory("C:\\Program Files");
    files.addDirectory(kProgramsFolder);
    files.addDirectory(kDesktopFolder);
    // key() strips the trailing "\", so the temp folder is stored without it.
    files.addDirectory(kTempFolder);
    // Type 3, 10 × 1024³ bytes free, queries succeed.
    drives.drives["C:\\"] = {3, 10ull * 1024 * 1024 * 1024, true};
    // These numbers map to the folders created here; specialFolder gives nothing for any other
    // number.
    shell.specialFolders[2] = kProgramsFolder;
    shell.specialFolders[0x10] = kDesktopFolder;
    files.addDirectory(kCommonProgramsFolder);
    files.addDirectory(kCommonDesktopFolder);
    shell.specialFolders[0x17] = kCommonProgramsFolder;
    shell.specialFolders[0x19] = kCommonDesktopFolder;
    shell.userProgramsDir = kUserProgramFilesFolder;
}

} // namespace fakes
