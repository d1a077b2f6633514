/*
 * Reads the front-coded list of a solid block's files into entries and rejects the whole list at
 * the first entry that is cut short, out of range, or holds an unusable target. Each target is
 * rebuilt from a prefix of the previous target plus its own bytes, so entries can only be read in
 * order. Empty input gives an empty list, not nothing.
 */
#include "client/pack/SolidList.h"

#include "shared/base/LittleEndian.h"

#include <limits>

namespace pack {

namespace {

// Reads one varint at `at`; nothing when it is cut or beyond 32 bits.
std::optional<std::uint32_t> varint(std::span<const std::uint8_t> bytes, std::size_t& at) {
    std::uint64_t value = 0;
    // Shifts 0, 7, ..., 28 allow at most five bytes, and a fifth byte with its top bit set gives
    // nothing. Example: 0xAC 0x02 is 0x2C + 2 * 128 = 300.
    for (int shift = 0; shift < 35; shift += 7) {
        if (at >= bytes.size()) return std::nullopt;
        const std::uint8_t b = bytes[at++];
        value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return value <= std::numeric_limits<std::uint32_t>::max() ? std::optional<std::uint32_t>(value)
                                                                        : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<SolidListEntry>> SolidList_Parse(std::span<const std::uint8_t> bytes) {
    std::vector<SolidListEntry> entries;
    std::string previous;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto common = varint(bytes, at);
        const auto rest = varint(bytes, at);
        // The shared prefix cannot exceed the previous target, so the first entry's must be 0, and
        // all the remaining bytes must be present.
        if (!common || !rest || *common > previous.size() || *rest > bytes.size() - at) return std::nullopt;
        SolidListEntry entry;
        entry.target.assign(previous, 0, *common);
        entry.target.append(reinterpret_cast<const char*>(bytes.data() + at), *rest);
        at += *rest;
        const auto size = varint(bytes, at);
        if (!size || *size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
            bytes.size() - at < 4)
            return std::nullopt;
        entry.size = *size;
        entry.crc = shared::loadLe32(bytes.data() + at);
        at += 4;
        // A target a record could not carry is no target.
        if (entry.target.empty()) return std::nullopt;
        for (const char c : entry.target)
            if (static_cast<unsigned char>(c) < 32) return std::nullopt;
        // The full target, not just its stored rest, is the base for the next entry's prefix.
        previous = entry.target;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace pack
