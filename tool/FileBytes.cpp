/*
 * Reads whole files through the platform file system and writes files by replacement: the bytes go
 * to a fresh temporary beside the target, which only commit moves over the target, so a failed or
 * abandoned write removes the temporary and leaves the target untouched. It also checks that an
 * output is neither a folder nor the same file as an input, and finds the pack start marker in a
 * buffer.
 */
#include "tool/FileBytes.h"

#include "client/pack/PackWriter.h"
#include "shared/base/HexText.h"
#include "shared/base/TextCase.h"
#include "shared/platform/host/HostFileSystem.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

namespace tool {

std::optional<Bytes> ReadFileBytes(platform::FileSystem& files, const std::string& path) {
    auto file = files.openRead(path);
    if (!file) return std::nullopt;
    // Sized from the reported file size; a short read, as from a file shrinking meanwhile, gives
    // nullopt rather than partial bytes.
    Bytes bytes(static_cast<std::size_t>(file->size()));
    if (file->readAt(0, bytes) != bytes.size()) return std::nullopt;
    return bytes;
}

std::optional<Bytes> ReadInputFile(Context& context, std::string_view command, const std::string& path) {
    auto bytes = ReadFileBytes(context.machine.files, path);
    // The failure is already reported, so the caller only has to return kExitFailure on nullopt.
    if (!bytes) ReportFailure(context, command, "cannot read '" + path + "'");
    return bytes;
}

std::string UnguessableDigits() {
    std::random_device random;
    return shared::hexText8(random()) + shared::hexText8(random());
}

namespace {

// Attempts at a fresh name before giving up: a second clash of 64 random
// bits means the folder is not what it seems.
constexpr int kNameAttempts = 4;

} // namespace

FileReplacement::FileReplacement(platform::FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {
    for (int attempt = 0; attempt < kNameAttempts && !out_; ++attempt) {
        temporary_ = path_ + "." + UnguessableDigits() + ".partial";
        out_ = files_.createNew(temporary_);
        // Anything else than a name already taken (a missing or read-only
        // folder) fails the same way with every name.
        if (!out_ && !files_.attributes(temporary_)) break;
    }
    // No stream and an empty temporary_ mean nothing was created: write and commit then fail, and
    // discard does nothing.
    if (!out_) temporary_.clear();
}

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::write(std::span<const std::uint8_t> bytes) {
    // After one failed write every later write and commit fails, so a partly written file is never
    // moved into place.
    if (!out_ || failed_) return false;
    if (!out_->write(bytes)) failed_ = true;
    return !failed_;
}

bool FileReplacement::commit() {
    if (!out_ || failed_) {
        discard();
        return false;
    }
    // close runs even when flush fails; either failure deletes the temporary and keeps the target.
    bool ok = out_->flush();
    ok = out_->close() && ok;
    out_.reset();
    if (!ok || !files_.moveFile(temporary_, path_)) {
        files_.deleteFile(temporary_);
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void FileReplacement::discard() {
    if (!out_) return;
    out_->close();
    out_.reset();
    files_.deleteFile(temporary_);
    temporary_.clear();
}

bool WriteFileReplacing(platform::FileSystem& files, const std::string& path, const Bytes& bytes) {
    FileReplacement file(files, path);
    return file.write(bytes) && file.commit();
}

std::optional<std::string> OutputConflict(platform::FileSystem& files, const std::string& output,
                                          const std::vector<CommandInput>& inputs) {
    if (const auto attributes = files.attributes(output); attributes && attributes->directory)
        return "the output '" + output + "' is a folder";
    for (const auto& input : inputs) {
        std::error_code ec;
        // An output that does not exist yet makes equivalent set ec, which counts as no conflict.
        if (std::filesystem::equivalent(platform::HostPath(output), platform::HostPath(input.path), ec) && !ec)
            return "the output '" + output + "' is the same file as " + input.what + " '" + input.path + "'";
    }
    return std::nullopt;
}

bool HoldsPackStartMarker(const Bytes& bytes) {
    const std::string marker = pack::Pack_StartMarker();
    // Each byte is compared as a char, both sides upper-cased, so the marker matches in any letter
    // case.
    return std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end(), [](std::uint8_t a, char b) {
               return shared::upperLetter(static_cast<char>(a)) == shared::upperLetter(b);
           }) != bytes.end();
}

} // namespace tool
