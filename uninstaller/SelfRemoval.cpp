#include "uninstaller/SelfRemoval.h"

#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/system/DirectoryCreation.h"

#include <charconv>

using namespace shared;

namespace uninstaller {

namespace {

constexpr char kSeparator = ';';

std::optional<std::uint64_t> numberOf(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value == 0) return std::nullopt;
    return value;
}

} // namespace

std::string HandOver_Format(const HandOver& handOver) {
    return std::to_string(handOver.launcher) + kSeparator + std::to_string(handOver.resultPipe) + kSeparator +
           handOver.originalProgram;
}

std::optional<HandOver> HandOver_Parse(const std::string& text) {
    const auto first = text.find(kSeparator);
    if (first == std::string::npos) return std::nullopt;
    const auto second = text.find(kSeparator, first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto launcher = numberOf(std::string_view(text).substr(0, first));
    const auto pipe = numberOf(std::string_view(text).substr(first + 1, second - first - 1));
    std::string program = text.substr(second + 1);
    if (!launcher || !pipe || shared::directoryOfPath(program).empty() || shared::fileNameOfPath(program).empty())
        return std::nullopt;
    return HandOver{*launcher, *pipe, std::move(program)};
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

bool Uninstall_RemoveOwnFiles(platform::Machine& machine, const std::string& programFile,
                              const UninstallDirectories& directories) {
    for (int attempt = 1; shared::isPlainFile(machine.files, programFile); ++attempt) {
        machine.files.deleteFile(programFile);
        if (!shared::isPlainFile(machine.files, programFile)) break;
        if (attempt == kOwnFileTries) return false;
        machine.clock.sleepMilliseconds(kOwnFileRetryMs);
    }
    if (shared::isPlainFile(machine.files, directories.LogPath)) machine.files.deleteFile(directories.LogPath);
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
