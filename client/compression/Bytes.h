// Byte strings and the bounds-checked reads that every decoder uses on
// untrusted input: each read names the span it reads from, and fails rather
// than read past its end.
#pragma once

#include "shared/base/LittleEndian.h"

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
    value = static_cast<std::int32_t>(shared::loadLe32(data.data() + offset));
    return true;
}

inline void AppendInt32(Bytes& out, std::int32_t value) {
    std::uint8_t bytes[4];
    shared::storeLe32(bytes, static_cast<std::uint32_t>(value));
    out.insert(out.end(), bytes, bytes + 4);
}

} // namespace compression
