// The list of a solid block's files in one record with data, instead of a
// SolidFile record each:
//
//   826 SolidList  Text3: the size of the data behind it; Text1: the
//                  CRC-32C of those data (8 hex digits, as a FileCheck
//                  states it); Text2 empty. The data: a compressed file (its
//                  method named in its head, as every compressed file) whose
//                  decoded bytes are the list below. Its files belong to the
//                  next SolidBlock (825), before any SolidFile records since
//                  the last block.
//
// The list, entry after entry, each for one file in the block's order:
//   varint  how many bytes its target shares with the entry before (the
//           first: 0); at most that target's length
//   varint  how many bytes follow, then those bytes: the rest of the target,
//           as a WriteFile's Text2 (UTF-8, no control characters)
//   varint  the file's size, at most 2^31-1
//   4 bytes the CRC-32C of its bytes, little-endian
// A varint holds 7 bits a byte, lowest first, the top bit set on every byte
// but the last; at most 5 bytes. The list ends with its bytes; anything cut
// short or out of range makes the whole list unreadable.
//
// Targets front-coded and the list compressed: a file costs a few bytes
// instead of a record of about a hundred. An extractor that knows no list
// passes the record over (the tool keeps record starts out of its data);
// one that knows SolidBlock but not this list finds more bytes in the block
// than its files hold, and refuses the block.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pack {

inline constexpr std::int16_t kSolidListCode = 826;
// The most a list may decode to: far above what a setup's files need.
inline constexpr std::size_t kSolidListMost = 8 * 1024 * 1024;

struct SolidListEntry {
    std::string target;
    std::int64_t size = 0;
    std::uint32_t crc = 0;
};

// The entries, or nothing when the bytes are not a whole list.
std::optional<std::vector<SolidListEntry>> SolidList_Parse(std::span<const std::uint8_t> bytes);

// The list's bytes (the build tool's; SolidListWriter.cpp).
std::vector<std::uint8_t> SolidList_Write(const std::vector<SolidListEntry>& entries);

} // namespace pack
