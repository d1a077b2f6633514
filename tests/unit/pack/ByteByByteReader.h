// The record search of packs done one byte at a time, exactly as the format
// states it: the reference the block reader is checked against.
#pragma once

#include "client/pack/PackLayout.h"

#include <algorithm>
#include <string>

namespace packtest {

inline pack::RecordRead readByteByByte(const std::string& file, std::int32_t position, const std::string& storedTag) {
    const auto len = static_cast<std::int64_t>(file.size());
    if (len == 0) return {};
    std::int64_t pos = std::clamp<std::int64_t>(position, 1, len);
    const std::string tag = "'" + storedTag + "'";
    auto byteAt = [&](std::int64_t p) { return file[static_cast<std::size_t>(p - 1)]; };
    std::int64_t q = 0;
    while (pos <= len) {
        if (byteAt(pos) != '<') {
            ++pos;
            continue;
        }
        if (pos == len) return {};
        std::string next;
        for (std::int64_t i = pos + 1; i <= std::min(len, pos + 30); ++i) next += byteAt(i);
        if (next == tag) {
            q = pos;
            break;
        }
        pos += 31; // a "<" among the compared bytes is not considered
    }
    if (q == 0) return {};
    for (std::int64_t r = q; r <= len; ++r) {
        if (byteAt(r) == '>') {
            pack::RecordRead out;
            out.recordStart = static_cast<std::int32_t>(q);
            out.recordEnd = static_cast<std::int32_t>(r);
            out.recordText = file.substr(static_cast<std::size_t>(q - 1),
                                         std::min<std::size_t>(static_cast<std::size_t>(r - q + 1),
                                                               pack::kMaxRecordLength));
            return out;
        }
    }
    return {};
}

} // namespace packtest
