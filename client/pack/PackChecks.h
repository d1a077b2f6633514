// Check records: what a pack carries so that the setup program can tell a
// damaged or cut-off pack from a whole one before it writes anything, and
// each written file from its data in the pack.
//
// Form. Two records in the stored form of every pack record, with codes the
// extractor's commands do not use; an extractor without them passes them
// over like any unknown code (nothing happens, the search goes on after the
// record), so a checked pack installs the same everywhere. Text1 names the
// checksum, CRC-32C (shared/base/Crc32c.h); checksums are 8 upper-case hex
// digits.
//
//   820 PackCheck  the first record, directly behind the start marker.
//                  Text2: the number of pack bytes that follow this record,
//                  in decimal. Text3: the CRC-32C of the start marker
//                  followed by those bytes (all of the pack but this record).
//   821 FileCheck  directly before each WriteFile record. Text2: that
//                  record's Text2. Text3: the CRC-32C of its data.
//
// The PackCheck gives the pack's length (a cut anywhere is seen) and covers
// every other byte; the record itself must be exactly the stored form of
// its values, so a changed byte in it is seen too. When it is missing or
// damaged, any other check record shows that the pack had one.
//
// A pack without check records (made before they existed) is still taken;
// it is only refused when it visibly ends inside a record or a file's data,
// or holds no record at all (cut right behind its marker).
//
// Untrusted input: the whole pack file; reads go through PackLayout and
// PackWalk, checksummed bytes are read in blocks of kCheckBlock.
#pragma once

#include "client/pack/PackWalk.h"
#include "shared/platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pack {

inline constexpr std::int16_t kPackCheckCode = 820;
inline constexpr std::int16_t kFileCheckCode = 821;
inline constexpr char kChecksumName[] = "CRC-32C";
inline constexpr std::size_t kCheckBlock = 128 * 1024;

// 8 upper-case hex digits; the reverse takes exactly such a text.
std::string Checksum_Text(std::uint32_t crc);
std::optional<std::uint32_t> Checksum_Parse(const std::string& text);

// The records in their stored form.
std::string PackCheck_Encode(std::uint64_t followingBytes, std::uint32_t crc);
std::string FileCheck_Encode(const std::string& target, std::uint32_t crc);

// The CRC-32C of `length` bytes of a file from the 0-based offset on,
// continuing `previous`, read in blocks of kCheckBlock; nothing when they
// cannot all be read.
std::optional<std::uint32_t> Checksum_OfFileBytes(platform::InputFile& file, std::uint64_t offset,
                                                  std::uint64_t length, std::uint32_t previous = 0);

struct FileCheck {
    std::string target; // the WriteFile's Text2
    std::uint32_t crc = 0;
};
// The FileCheck a record states; nothing for any other record.
std::optional<FileCheck> FileCheck_Of(const ParsedRecord& record);

enum class PackState {
    Whole,     // its PackCheck holds
    Unchecked, // a pack without check records, not visibly cut off
    NoPack,    // no start marker, and nothing behind the program image
    Damaged,
};

struct PackVerdict {
    PackState state = PackState::NoPack;
    std::string problem;           // Damaged: what was found, in words
    bool checked = false;          // the pack carries check records (PackCheck or FileCheck)
    std::int64_t markerAt = 0;     // 1-based position of the start marker, 0: none
    std::int64_t checkedBytes = 0; // Whole: the pack's length, from the marker on
    std::int64_t fileChecks = 0;   // FileCheck records the setup program meets
};

// Reads the whole pack once, in blocks: the walk the extractor takes, the
// PackCheck's length and checksum.
PackVerdict Pack_Verify(platform::FileSystem& files, const std::string& packPath);

} // namespace pack
