#include "client/pack/PackChecks.h"

#include "client/pack/StoredTexts.h"
#include "shared/base/Crc32c.h"
#include "shared/base/HexText.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace pack {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kTextNotUtf8[] = "the pack is marked UTF-8, but a record's text is not UTF-8";

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The PackCheck at the head of a pack: exactly the stored form of its
// values, so that no changed byte in it goes unseen.
struct PackCheck {
    std::uint64_t followingBytes = 0;
    std::uint32_t crc = 0;
};

std::optional<PackCheck> packCheckOf(const WalkedRecord& r) {
    const ParsedRecord& p = r.parsed;
    if (p.Code != kPackCheckCode || p.Text1 != kChecksumName || !allDigits(p.Text2) || p.Text2.size() > 18)
        return std::nullopt;
    const auto crc = Checksum_Parse(p.Text3);
    if (!crc) return std::nullopt;
    // All digits and at most 18 of them: the number fits, nothing to throw.
    PackCheck check{0, *crc};
    std::from_chars(p.Text2.data(), p.Text2.data() + p.Text2.size(), check.followingBytes);
    if (r.read.recordText != PackCheck_Encode(check.followingBytes, check.crc)) return std::nullopt;
    return check;
}

PackVerdict damaged(PackVerdict v, std::string problem) {
    v.state = PackState::Damaged;
    v.problem = std::move(problem);
    return v;
}

bool isCheckRecord(const ParsedRecord& p) { return p.Code == kPackCheckCode || p.Code == kFileCheckCode; }

} // namespace

std::string Checksum_Text(std::uint32_t crc) { return shared::hexText8(crc); }

std::optional<std::uint32_t> Checksum_Parse(const std::string& text) {
    if (text.size() != 8) return std::nullopt;
    std::uint32_t crc = 0;
    for (const char c : text) {
        const char* digit = std::find(kHexDigits, kHexDigits + 16, c);
        if (digit == kHexDigits + 16) return std::nullopt;
        crc = crc << 4 | static_cast<std::uint32_t>(digit - kHexDigits);
    }
    return crc;
}

std::optional<std::uint32_t> Checksum_OfFileBytes(platform::InputFile& file, std::uint64_t offset,
                                                  std::uint64_t length, std::uint32_t previous) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(kCheckBlock, length)));
    std::uint32_t crc = previous;
    for (std::uint64_t done = 0; done < length;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - done));
        const std::span<std::uint8_t> part(block.data(), n);
        if (file.readAt(offset + done, part) != n) return std::nullopt;
        crc = shared::crc32c(part, crc);
        done += n;
    }
    return crc;
}

std::string PackCheck_Encode(std::uint64_t followingBytes, std::uint32_t crc) {
    return PackRecord_Encode(kPackCheckCode, std::to_string(followingBytes), Checksum_Text(crc), kChecksumName);
}

std::string FileCheck_Encode(const std::string& target, std::uint32_t crc) {
    return PackRecord_Encode(kFileCheckCode, target, Checksum_Text(crc), kChecksumName);
}

std::optional<FileCheck> FileCheck_Of(const ParsedRecord& record) {
    if (record.Code != kFileCheckCode || record.Text1 != kChecksumName) return std::nullopt;
    const auto crc = Checksum_Parse(record.Text3);
    if (!crc) return std::nullopt;
    return FileCheck{record.Text2, *crc};
}

PackVerdict Pack_Verify(platform::FileSystem& files, const std::string& packPath) {
    PackVerdict v;
    PackWalk walk(files, packPath, 1, stored::kPackKey);
    v.markerAt = walk.markerAt();
    const auto file = files.openRead(packPath);
    if (!file) return v;
    const auto fileSize = static_cast<std::int64_t>(file->size());
    if (v.markerAt == 0) {
        // Bytes behind a program image are a pack whose marker was cut off
        // or changed; a program alone carries no pack to check.
        const std::int64_t imageEnd = Pack_ProgramImageEnd(files, packPath);
        if (imageEnd > 0 && fileSize > imageEnd)
            return damaged(v, "bytes follow the program, but no pack start marker");
        return v;
    }
    const auto markerLength = static_cast<std::int64_t>(Record_Decode(stored::kPackStartMarker, stored::kPackKey).size());
    const std::int64_t markerEnd = v.markerAt + markerLength - 1;

    std::optional<WalkedRecord> first = walk.next();
    const std::optional<PackCheck> head =
        first && first->read.recordStart == markerEnd + 1 ? packCheckOf(*first) : std::nullopt;

    if (head) {
        v.checked = true;
        const std::int64_t checkEnd = first->read.recordEnd;
        if (head->followingBytes > static_cast<std::uint64_t>(fileSize))
            return damaged(v, "the pack is cut off: its check record counts more bytes than the file holds");
        const std::int64_t packEnd = checkEnd + static_cast<std::int64_t>(head->followingBytes);
        if (packEnd > fileSize)
            return damaged(v, "the pack is cut off: " + std::to_string(packEnd - fileSize) + " bytes are missing");
        // Positions are 1-based: the marker, then all behind the PackCheck.
        auto crc = Checksum_OfFileBytes(*file, static_cast<std::uint64_t>(v.markerAt - 1),
                                        static_cast<std::uint64_t>(markerLength));
        if (crc)
            crc = Checksum_OfFileBytes(*file, static_cast<std::uint64_t>(checkEnd), head->followingBytes, *crc);
        if (!crc) return damaged(v, "the pack cannot be read");
        if (*crc != head->crc) return damaged(v, "the pack's bytes do not match its checksum");
        // Everything the setup program acts on lies within the checked bytes.
        while (const auto r = walk.next()) {
            if (r->read.recordEnd + std::max<std::int64_t>(r->dataSize, 0) > packEnd)
                return damaged(v, "a record lies behind the checked bytes");
            if (r->textNotUtf8) return damaged(v, kTextNotUtf8);
            if (r->parsed.Code == kFileCheckCode) ++v.fileChecks;
        }
        v.state = PackState::Whole;
        v.checkedBytes = packEnd - v.markerAt + 1;
        return v;
    }

    // A pack cut right behind its marker; no pack is made without records.
    if (!first && !Pack_RecordCutShort(files, packPath, walk.position(), stored::kPackTag))
        return damaged(v, "the pack holds no record");
    // No PackCheck at the head: a pack from before check records, or one
    // whose PackCheck was damaged, which its other check records betray.
    for (auto r = std::move(first); r; r = walk.next()) {
        if (r->textNotUtf8) return damaged(v, kTextNotUtf8);
        if (isCheckRecord(r->parsed)) v.checked = true;
        if (r->parsed.Code == kFileCheckCode) ++v.fileChecks;
        if (r->dataSize > 0 && r->read.recordEnd + r->dataSize > fileSize)
            return damaged(v, "the pack ends inside the data of \"" + r->parsed.Text2 + "\"");
    }
    if (!walk.endRecordTaken() && Pack_RecordCutShort(files, packPath, walk.position(), stored::kPackTag))
        return damaged(v, "the pack ends inside a record");
    if (v.checked) return damaged(v, "the pack's check record is missing or damaged");
    v.state = PackState::Unchecked;
    return v;
}

} // namespace pack
