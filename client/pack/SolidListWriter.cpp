/*
 * Writes the list that SolidList_Parse reads: for each entry, the byte count its target shares
 * with the previous target, the rest of the target, the size as a varint, and the CRC as four
 * little-endian bytes.
 */
#include "client/pack/SolidList.h"

#include "shared/base/LittleEndian.h"

namespace pack {

namespace {

void appendVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value >= 0x80) {
        // The cast keeps the low 7 bits and sets the continuation bit; 300 becomes 0xAC, then
        // 0x02.
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

} // namespace

std::vector<std::uint8_t> SolidList_Write(const std::vector<SolidListEntry>& entries) {
    std::vector<std::uint8_t> out;
    std::string previous;
    for (const auto& e : entries) {
        std::size_t common = 0;
        while (common < previous.size() && common < e.target.size() && previous[common] == e.target[common]) ++common;
        appendVarint(out, common);
        appendVarint(out, e.target.size() - common);
        out.insert(out.end(), e.target.begin() + static_cast<std::ptrdiff_t>(common), e.target.end());
        appendVarint(out, static_cast<std::uint64_t>(e.size));
        out.resize(out.size() + 4);
        shared::storeLe32(out.data() + out.size() - 4, e.crc);
        previous = e.target;
    }
    return out;
}

} // namespace pack
