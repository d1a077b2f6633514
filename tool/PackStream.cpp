#include "tool/PackStream.h"

#include "client/pack/PackChecks.h"
#include "client/pack/SolidList.h"
#include "shared/base/Crc32c.h"
#include "tool/FileBytes.h"

#include <algorithm>

namespace tool {

namespace {

ByteSpan textBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

// ---------------------------------------------------------------- Spool

Spool::Spool(platform::FileSystem& files, std::string besidePath, std::size_t memoryLimit)
    : files_(files), besidePath_(std::move(besidePath)), memoryLimit_(memoryLimit) {}

Spool::~Spool() { clear(); }

void Spool::clear() {
    file_.reset();
    if (!path_.empty()) files_.deleteFile(path_);
    path_.clear();
    memory_.clear();
    memory_.shrink_to_fit();
    size_ = 0;
    failed_ = false;
    problem_.clear();
}

bool Spool::write(ByteSpan bytes) {
    if (failed_) return false;
    if (path_.empty() && memory_.size() + bytes.size() <= memoryLimit_) {
        memory_.insert(memory_.end(), bytes.begin(), bytes.end());
        size_ += bytes.size();
        return true;
    }
    if (path_.empty()) {
        // Beyond the bound: what memory holds moves into the file.
        path_ = besidePath_ + "." + UnguessableDigits() + ".spool";
        file_ = files_.createNew(path_);
        if (!file_ || !file_->write(memory_)) {
            failed_ = true;
            problem_ = "cannot write the temporary file '" + path_ + "'";
            if (!file_) path_.clear();
            return false;
        }
        memory_.clear();
        memory_.shrink_to_fit();
    } else if (!file_) {
        // Read back before: appending opens the file anew, keeping its bytes.
        failed_ = true;
        problem_ = "the temporary file '" + path_ + "' was read before it was complete";
        return false;
    }
    if (!file_->write(bytes)) {
        failed_ = true;
        problem_ = "cannot write the temporary file '" + path_ + "' (is the disk full?)";
        return false;
    }
    size_ += bytes.size();
    return true;
}

bool Spool::read(const BlockSink& take) {
    if (failed_) return false;
    if (path_.empty()) {
        for (std::size_t at = 0; at < memory_.size(); at += kStreamBlock)
            if (!take(ByteSpan(memory_).subspan(at, std::min(kStreamBlock, memory_.size() - at)))) return false;
        return true;
    }
    if (file_) {
        const bool closed = file_->close();
        file_.reset();
        if (!closed) {
            failed_ = true;
            problem_ = "cannot write the temporary file '" + path_ + "' (is the disk full?)";
            return false;
        }
    }
    const auto in = files_.openRead(path_);
    if (!in || in->size() != size_) {
        problem_ = "cannot read the temporary file '" + path_ + "'";
        return false;
    }
    if (!ReadFileBlocks(*in, 0, size_, take)) {
        problem_ = "cannot read the temporary file '" + path_ + "'";
        return false;
    }
    return true;
}

bool ReadFileBlocks(platform::InputFile& file, std::uint64_t offset, std::uint64_t length, const BlockSink& take) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(kStreamBlock, length)));
    for (std::uint64_t done = 0; done < length;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - done));
        const std::span<std::uint8_t> part(block.data(), n);
        if (file.readAt(offset + done, part) != n || !take(part)) return false;
        done += n;
    }
    return true;
}

// ---------------------------------------------------------------- PackStream

PackStream::PackStream(platform::FileSystem& files, const std::string& besidePath, pack::PackChecks checks,
                       std::size_t memoryLimit)
    : checks_(checks), records_(pack::PackChecks::None, shared::TextForm::Utf8),
      markerLength_(pack::Pack_StartMarker().size()), body_(files, besidePath, memoryLimit) {
    crc_ = shared::crc32c(textBytes(pack::Pack_StartMarker()));
}

bool PackStream::gatherRecords() {
    const auto& bytes = records_.bytes();
    longestRecord_ = std::max(longestRecord_, records_.longestRecord());
    if (bytes.size() > markerLength_) {
        const ByteSpan fresh = ByteSpan(bytes).subspan(markerLength_);
        crc_ = shared::crc32c(fresh, crc_);
        if (!body_.write(fresh)) {
            problem_ = body_.problem();
            return false;
        }
    }
    // Behind the first records: a writer holding only its marker.
    records_ = pack::PackWriter(pack::PackChecks::None, shared::TextForm::CodePage1252);
    return true;
}

bool PackStream::writeFile(const std::string& target, std::uint64_t size, std::uint32_t crc,
                           const std::function<bool(const BlockSink&)>& copy) {
    if (checks_ == pack::PackChecks::Crc32c) {
        const std::string check = pack::FileCheck_Encode(target, crc);
        longestRecord_ = std::max(longestRecord_, check.size());
        records_.raw(check);
    }
    records_.record(static_cast<std::int16_t>(pack::PackCommand::WriteFile), target, std::to_string(size));
    const auto copiedCrc = writeData(target, size, copy);
    if (copiedCrc && *copiedCrc == crc) return true;
    if (copiedCrc || problem_.empty()) problem_ = "the data of '" + target + "' changed while the pack was written";
    return false;
}

bool PackStream::writeSolidBlock(std::uint64_t size, const std::function<bool(const BlockSink&)>& copy) {
    records_.record(pack::kSolidBlockCode, "", std::to_string(size));
    return writeData("a solid block", size, copy).has_value();
}

bool PackStream::writeSolidList(ByteSpan bytes) {
    records_.record(pack::kSolidListCode, "", std::to_string(bytes.size()), pack::Checksum_Text(shared::crc32c(bytes)));
    return writeData("a solid list", bytes.size(), [&](const BlockSink& take) { return take(bytes); }).has_value();
}

std::optional<std::uint32_t> PackStream::writeData(const std::string& what, std::uint64_t size,
                                                   const std::function<bool(const BlockSink&)>& copy) {
    if (!gatherRecords()) return std::nullopt;
    std::uint64_t copied = 0;
    std::uint32_t copiedCrc = 0;
    const bool done = copy([&](ByteSpan bytes) {
        copied += bytes.size();
        if (copied > size) return false;
        copiedCrc = shared::crc32c(bytes, copiedCrc);
        crc_ = shared::crc32c(bytes, crc_);
        return body_.write(bytes);
    });
    if (!done || copied != size) {
        problem_ = !body_.problem().empty() ? body_.problem()
                                            : "the data of '" + what + "' changed while the pack was written";
        return std::nullopt;
    }
    return copiedCrc;
}

std::size_t PackStream::longestRecord() const { return std::max(longestRecord_, records_.longestRecord()); }

std::uint64_t PackStream::packSize() {
    gatherRecords();
    const std::uint64_t check =
        checks_ == pack::PackChecks::Crc32c ? pack::PackCheck_Encode(body_.size(), crc_).size() : 0;
    return markerLength_ + check + body_.size();
}

bool PackStream::finish(ByteSpan prefix, const BlockSink& take) {
    if (!gatherRecords()) return false;
    const std::string marker = pack::Pack_StartMarker();
    if (!take(prefix) || !take(textBytes(marker))) return false;
    if (checks_ == pack::PackChecks::Crc32c && !take(textBytes(pack::PackCheck_Encode(body_.size(), crc_))))
        return false;
    bool stopped = false;
    const bool read = body_.read([&](ByteSpan bytes) { return take(bytes) || (stopped = true, false); });
    if (!read && !stopped) problem_ = body_.problem();
    return read;
}

} // namespace tool
