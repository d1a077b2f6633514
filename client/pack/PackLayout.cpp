#include "client/pack/PackLayout.h"

#include "shared/base/LittleEndian.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace pack {
namespace {

constexpr std::uint64_t kMaxPackSize = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

} // namespace

PackReader::PackReader(std::unique_ptr<platform::InputFile> file)
    : file_(std::move(file)), size_(static_cast<std::int64_t>(file_->size())) {}

std::unique_ptr<PackReader> PackReader::open(platform::FileSystem& files, const std::string& packPath) {
    if (!shared::isPlainFile(files, packPath)) return nullptr;
    auto file = files.openRead(packPath);
    if (!file || file->size() == 0 || file->size() > kMaxPackSize) return nullptr;
    return std::make_unique<PackReader>(std::move(file));
}

int PackReader::at(std::int64_t pos) {
    if (pos < 1 || pos > size_) return -1;
    if (!load(pos)) return -1;
    return block_[static_cast<std::size_t>(pos - blockStart_)];
}

std::int64_t PackReader::find(std::int64_t pos, std::uint8_t c) {
    while (pos >= 1 && pos <= size_) {
        if (!load(pos)) return 0;
        const auto offset = static_cast<std::size_t>(pos - blockStart_);
        const void* hit = std::memchr(block_.data() + offset, c, block_.size() - offset);
        if (hit) return blockStart_ + (static_cast<const std::uint8_t*>(hit) - block_.data());
        pos = blockStart_ + static_cast<std::int64_t>(block_.size());
    }
    return 0;
}

std::size_t PackReader::read(std::int64_t pos, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size() && pos >= 1 && pos <= size_) {
        // A piece as large as the buffer goes straight into place.
        const bool inBlock = pos >= blockStart_ && pos < blockStart_ + static_cast<std::int64_t>(block_.size());
        if (!inBlock && out.size() - done >= kMaxBlock) {
            const std::size_t got = file_->readAt(static_cast<std::uint64_t>(pos - 1), out.subspan(done));
            return done + got;
        }
        if (!load(pos)) break;
        const auto offset = static_cast<std::size_t>(pos - blockStart_);
        const std::size_t n = std::min(out.size() - done, block_.size() - offset);
        std::memcpy(out.data() + done, block_.data() + offset, n);
        done += n;
        pos += static_cast<std::int64_t>(n);
    }
    return done;
}

std::span<const std::uint8_t> PackReader::view(std::int64_t pos, std::size_t most) {
    if (most == 0 || pos < 1 || pos > size_ || !load(pos)) return {};
    const auto offset = static_cast<std::size_t>(pos - blockStart_);
    return std::span<const std::uint8_t>(block_.data() + offset, std::min(most, block_.size() - offset));
}

bool PackReader::load(std::int64_t pos) {
    if (pos >= blockStart_ && pos < blockStart_ + static_cast<std::int64_t>(block_.size())) return true;
    nextBlock_ = std::min(kMaxBlock, nextBlock_ == 0 ? kFirstBlock : nextBlock_ * 2);
    block_.resize(nextBlock_);
    const std::size_t n = file_->readAt(static_cast<std::uint64_t>(pos - 1), block_);
    block_.resize(n);
    blockStart_ = pos;
    return n > 0;
}

std::int64_t Pack_ProgramImageEnd(platform::FileSystem& files, const std::string& path) {
    if (!shared::isPlainFile(files, path)) return 0;
    const auto file = files.openRead(path);
    if (!file) return 0;
    const std::uint64_t size = file->size();
    // Reads exactly n bytes at offset, or fails.
    auto readExact = [&](std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>& out) {
        out.assign(n, 0);
        return offset <= size && n <= size - offset && file->readAt(offset, out) == n;
    };
    std::vector<std::uint8_t> b;
    if (!readExact(0, 64, b) || b[0] != 'M' || b[1] != 'Z') return 0;
    const std::uint64_t pe = shared::loadLe32(&b[0x3C]);
    if (!readExact(pe, 24, b) || b[0] != 'P' || b[1] != 'E' || b[2] != 0 || b[3] != 0) return 0;
    const std::uint32_t sections = shared::loadLe16(&b[6]);
    const std::uint64_t symbolTable = shared::loadLe32(&b[12]);
    const std::uint64_t symbols = shared::loadLe32(&b[16]);
    const std::uint64_t optionalHeader = shared::loadLe16(&b[20]);
    std::uint64_t end = 0;
    const std::uint64_t table = pe + 24 + optionalHeader;
    for (std::uint32_t i = 0; i < sections; ++i) {
        if (!readExact(table + 40ull * i, 40, b)) return 0;
        const std::uint64_t rawSize = shared::loadLe32(&b[16]), rawPointer = shared::loadLe32(&b[20]);
        if (rawSize != 0) end = std::max(end, rawPointer + rawSize);
    }
    if (symbolTable != 0) {
        // The string table follows the symbols; its first 4 bytes give its size.
        const std::uint64_t strings = symbolTable + symbols * 18;
        if (readExact(strings, 4, b)) end = std::max(end, strings + shared::loadLe32(&b[0]));
        else end = std::max(end, strings);
    }
    return static_cast<std::int64_t>(std::min(end, size));
}

std::int32_t Pack_SearchStart(platform::FileSystem& files, const std::string& path, std::int32_t startPosition) {
    if (startPosition > 1) return startPosition;
    const std::int64_t imageEnd = Pack_ProgramImageEnd(files, path);
    if (imageEnd > 0 && imageEnd < static_cast<std::int64_t>(kMaxPackSize)) return static_cast<std::int32_t>(imageEnd + 1);
    return startPosition;
}

std::int32_t SPackC_FindPackStart(platform::FileSystem& files, const std::string& packPath,
                                  std::int32_t startPosition, const std::string& plainMarker) {
    if (!shared::isPlainFile(files, packPath) || plainMarker.empty()) return 0;
    const auto file = files.openRead(packPath);
    if (!file) return 0;
    const std::uint64_t length = file->size();
    if (length == 0 || length > kMaxPackSize) return 0;
    const auto len = static_cast<std::int64_t>(length);
    const std::int64_t start = std::clamp<std::int64_t>(startPosition, 1, len);
    const std::int64_t n = std::min<std::int64_t>(kMarkerWindow, len + 1 - start);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    bytes.resize(file->readAt(static_cast<std::uint64_t>(start - 1), bytes));
    const auto sameLetter = [](std::uint8_t a, char b) {
        return shared::upperLetter(static_cast<char>(a)) == shared::upperLetter(b);
    };
    const auto it = std::search(bytes.begin(), bytes.end(), plainMarker.begin(), plainMarker.end(), sameLetter);
    if (it == bytes.end()) return 0;
    return static_cast<std::int32_t>(start + (it - bytes.begin()));
}

RecordRead SPackC_ReadRecord(platform::FileSystem& files, const std::string& packPath, std::int32_t position,
                             const std::string& storedTag) {
    const auto in = PackReader::open(files, packPath);
    if (!in) return {};
    return SPackC_ReadRecord(*in, position, storedTag);
}

RecordRead SPackC_ReadRecord(PackReader& in, std::int32_t position, const std::string& storedTag) {
    const std::string tag = "'" + storedTag + "'";
    const auto tagLength = static_cast<std::int64_t>(tag.size());

    std::int64_t pos = std::clamp<std::int64_t>(position, 1, in.size());
    std::int64_t q = 0;
    for (;;) {
        q = in.find(pos, '<');
        if (q == 0 || q >= in.size()) return {}; // no "<", or one in the last byte
        bool equal = true;
        for (std::int64_t i = 0; i < tagLength && equal; ++i)
            equal = in.at(q + 1 + i) == static_cast<unsigned char>(tag[static_cast<std::size_t>(i)]);
        if (equal) break;
        // A "<" among the bytes just compared is not considered.
        pos = q + 1 + tagLength;
        if (pos > in.size()) return {};
    }
    const std::int64_t r = in.find(q + 1 + tagLength, '>');
    if (r == 0) return {}; // no ">" before the end of the file: the search ends there

    RecordRead out;
    out.recordStart = static_cast<std::int32_t>(q);
    out.recordEnd = static_cast<std::int32_t>(r);
    const std::int64_t kept = std::min<std::int64_t>(r - q + 1, static_cast<std::int64_t>(kMaxRecordLength));
    out.recordText.resize(static_cast<std::size_t>(kept));
    for (std::int64_t i = 0; i < kept; ++i)
        out.recordText[static_cast<std::size_t>(i)] = static_cast<char>(in.at(q + i));
    return out;
}

bool Pack_RecordCutShort(platform::FileSystem& files, const std::string& packPath, std::int64_t position,
                         const std::string& storedTag) {
    const auto file = files.openRead(packPath);
    if (!file || position < 1 || static_cast<std::uint64_t>(position) > file->size()) return false;
    const std::string start = "<'" + storedTag + "'";
    std::vector<std::uint8_t> block(64 * 1024);
    // Blocks overlap by the length of the start, so none is missed at a seam.
    for (std::uint64_t at = static_cast<std::uint64_t>(position - 1); at < file->size(); at += block.size() - start.size()) {
        const std::size_t got = file->readAt(at, block);
        for (std::size_t i = 0; i < got; ++i) {
            if (block[i] != '<') continue;
            std::size_t k = 0;
            while (k < start.size() && i + k < got && block[i + k] == static_cast<unsigned char>(start[k])) ++k;
            if (k == start.size() || (i + k == got && at + got == file->size())) return true;
        }
        if (at + got >= file->size()) break;
    }
    return false;
}

} // namespace pack
