#include "uninstaller/SelfRemoval.h"

#include "shared/base/HexText.h"
#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "shared/system/DirectoryCreation.h"

#include <algorithm>
#include <charconv>
#include <vector>

using namespace shared;

namespace uninstaller {

namespace {

constexpr char kSeparator = ';';
// Between the program and the caller's folder: a character no path holds.
constexpr char kFolderSeparator = '|';

std::optional<std::uint64_t> numberOf(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value == 0) return std::nullopt;
    return value;
}

} // namespace

std::string HandOver_Format(const HandOver& handOver) {
    std::string text = std::to_string(handOver.launcher) + kSeparator + std::to_string(handOver.resultPipe) +
                       kSeparator + handOver.originalProgram;
    if (!handOver.callerDirectory.empty()) text += kFolderSeparator + handOver.callerDirectory;
    return text;
}

std::optional<HandOver> HandOver_Parse(const std::string& text) {
    const auto first = text.find(kSeparator);
    if (first == std::string::npos) return std::nullopt;
    const auto second = text.find(kSeparator, first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto launcher = numberOf(std::string_view(text).substr(0, first));
    const auto pipe = numberOf(std::string_view(text).substr(first + 1, second - first - 1));
    std::string program = text.substr(second + 1);
    std::string callerDirectory;
    if (const auto bar = program.find(kFolderSeparator); bar != std::string::npos) {
        callerDirectory = program.substr(bar + 1);
        program.resize(bar);
        if (callerDirectory.empty() || callerDirectory.find(kFolderSeparator) != std::string::npos)
            return std::nullopt;
    }
    if (!launcher || !pipe || shared::directoryOfPath(program).empty() || shared::fileNameOfPath(program).empty())
        return std::nullopt;
    return HandOver{*launcher, *pipe, std::move(program), std::move(callerDirectory)};
}

bool HandOver_IsWanted(platform::Machine& machine, const platform::ProgramInfo& program) {
    return shared::isPlainFile(machine.files, shared::withBackslash(program.directory) + "Uninstall.dat");
}

platform::ProgramInfo HandOver_OriginalProgram(platform::ProgramInfo copy, const std::string& originalProgram) {
    std::string directory = shared::directoryOfPath(originalProgram);
    // As the system gives a program's folder: without its "\", but "C:\".
    if (directory.size() > 1 && !(directory.size() == 3 && directory[1] == ':')) directory.pop_back();
    const std::string fileName = shared::fileNameOfPath(originalProgram);
    const auto dot = fileName.find_last_of('.');
    copy.directory = directory;
    copy.baseName = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    return copy;
}

namespace {

// The file's bytes, or nothing when it cannot be read whole.
std::optional<std::vector<std::uint8_t>> bytesOf(platform::FileSystem& files, const std::string& path) {
    const auto input = files.openRead(path);
    if (!input) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(input->size()));
    if (input->readAt(0, bytes) != bytes.size()) return std::nullopt;
    return bytes;
}

} // namespace

bool HandOver_IsStartedProgram(platform::Machine& machine, const std::string& programFile,
                               const std::string& ownFile, const std::string& logPath) {
    platform::FileSystem& files = machine.files;
    if (!shared::equalsIgnoringCase(shared::fileNameOfPath(programFile), kUninstallerFileName)) return false;
    if (!shared::isPlainFile(files, programFile) || files.isLink(programFile)) return false;
    const auto folder = files.identity(shared::directoryOfPath(programFile));
    if (!folder || folder != files.identity(shared::directoryOfPath(logPath))) return false;
    const auto program = bytesOf(files, programFile);
    const auto own = bytesOf(files, ownFile);
    return program && own && *program == *own;
}

std::string HandOver_WriteCopy(platform::FileSystem& files, const std::string& self, const std::string& folder,
                               std::uint32_t seed) {
    const auto bytes = bytesOf(files, self);
    if (!bytes) return {};
    for (int i = 0; i < kCopyNameTries; ++i) {
        const std::string path =
            folder + "Uninstall-" + shared::hexText8(seed + static_cast<std::uint32_t>(i) * 7919u) + ".exe";
        auto output = files.createNew(path);
        if (!output) {
            // Someone's file (or link) has the name: the next one. Anything
            // else fails for every name alike.
            if (files.attributes(path) || files.isLink(path)) continue;
            return {};
        }
        if (output->write(*bytes) && output->close()) return path;
        output.reset();
        files.deleteFile(path);
        return {};
    }
    return {};
}

bool Uninstall_RemoveOwnFiles(platform::Machine& machine, const std::string& programFile,
                              const UninstallDirectories& directories) {
    for (int attempt = 1; shared::isPlainFile(machine.files, programFile); ++attempt) {
        machine.files.deleteFile(programFile);
        if (!shared::isPlainFile(machine.files, programFile)) break;
        if (attempt == kOwnFileTries) return false;
        machine.clock.sleepMilliseconds(kOwnFileRetryMs);
    }
    // A link at the log's name stays: deleting it deletes what it leads to
    // on some systems.
    if (shared::isPlainFile(machine.files, directories.LogPath) && !machine.files.isLink(directories.LogPath))
        machine.files.deleteFile(directories.LogPath);
    const bool removed = !shared::isPlainFile(machine.files, directories.LogPath);

    // Only an empty folder goes: a kept or a user's file keeps it, and so
    // does a folder below it (the system refuses to remove it then).
    const std::string& folder = directories.OwnDir;
    if (!Directory_Exists(machine, folder) || Uninstall_IsSharedFolder(machine, folder, directories)) return removed;
    const auto listing = machine.files.listFiles(folder);
    if (listing && listing->empty()) machine.files.removeDirectory(folder);
    return removed;
}

} // namespace uninstaller
