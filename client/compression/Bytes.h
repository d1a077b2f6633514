// Byte strings and the bounds-checked reads that every decoder uses on
// untrusted input: each read names the span it reads from, and fails rather
// than read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace compression {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// True when [offset, offset + count) lies inside a buffer of `size` bytes
// (any of the three may come from untrusted fields, so negatives count).
inline bool InBounds(std::int64_t offset, std::int64_t count, std::size_t size) {
    return offset >= 0 && count >= 0 && offset + count <= static_cast<std::int64_t>(size);
}

inline bool ReadInt32(ByteView data, std::int64_t offset, std::int32_t& value) {
    if (!InBounds(offset, 4, data.size())) return false;
    const std::uint8_t* p = data.data() + offset;
    value = static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                      std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    return true;
}

inline void AppendInt32(Bytes& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 24));
}

} // namespace compression
