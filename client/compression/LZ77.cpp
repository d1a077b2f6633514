#include "client/compression/LZ77.h"

#include <cstring>

namespace compression {

namespace {
std::string_view AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
} // namespace

void LZ77Stage::GFCompression_LZ77_DictionaryReset() {
    entries_.clear();
    known_.clear();
    entryBytes_.clear();
}

void LZ77Stage::GFCompression_LZ77_DictionaryAdd(ByteView bytes) {
    if (bytes.empty()) return;
    if (known_.contains(AsText(bytes))) return;
    if (entries_.size() >= static_cast<std::size_t>(kMaxEntries)) return;
    if (entryBytes_.size() + bytes.size() > entryBytes_.capacity()) {
        // Callers reserve room first; a view must never be moved under us.
        return;
    }
    const std::size_t start = entryBytes_.size();
    entryBytes_.insert(entryBytes_.end(), bytes.begin(), bytes.end());
    const ByteView stored(entryBytes_.data() + start, bytes.size());
    entries_.push_back(stored);
    known_.insert(AsText(stored));
}

bool LZ77Stage::Decompress(Bytes& data, std::int32_t& consumed) {
    GFCompressionHeader header;
    if (!TakeChunkPayload(data, header, consumed, sink_)) return false;
    return decodePayload(data);
}

bool LZ77Stage::decodePayload(Bytes& data) {
    const ByteView payload(data);
    const std::int64_t n = static_cast<std::int64_t>(payload.size());

    std::int32_t decodedLength = 0, mainLength = 0, indexLength = 0;
    if (!ReadInt32(payload, 0, decodedLength) || decodedLength < 0) return false;
    if (!InBounds(4, 1, payload.size())) return false;
    const std::uint8_t marker = payload[4];
    if (!ReadInt32(payload, 5, mainLength) || !InBounds(9, mainLength, payload.size())) return false;
    const std::int64_t indexAt = 9 + std::int64_t(mainLength);
    if (!ReadInt32(payload, indexAt, indexLength) || !InBounds(indexAt + 4, indexLength, payload.size()))
        return false;
    if (indexLength != 0) {
        const auto* p = payload.data() + indexAt + 4;
        indexStream_.assign(p, p + indexLength);
    }

    // Dictionary: an entry is taken only when at least one payload byte
    // follows it, so one that ends at the last byte is left out.
    GFCompression_LZ77_DictionaryReset();
    std::int64_t p = indexAt + 4 + indexLength;
    entryBytes_.reserve(static_cast<std::size_t>(n - p > 0 ? n - p : 0));
    while (p + 4 < n) {
        std::int32_t entryLength = 0;
        ReadInt32(payload, p, entryLength);
        if (entryLength < 0 || p + 4 + entryLength >= n) break; // a negative length ends it too
        GFCompression_LZ77_DictionaryAdd(payload.subspan(static_cast<std::size_t>(p + 4),
                                                         static_cast<std::size_t>(entryLength)));
        p += 4 + entryLength;
    }

    // First pass: check every code and add up the output, so the output is
    // sized by what the block really produces, never by DecodedLength alone.
    const std::uint8_t* main = payload.data() + 9;
    const std::uint8_t* mainEnd = main + mainLength;
    const std::uint8_t* codes = indexStream_.data();
    const std::size_t codeBytes = indexStream_.size();
    auto codeAt = [&](std::size_t k) {
        return static_cast<std::int16_t>(codes[2 * k] | codes[2 * k + 1] << 8);
    };
    std::int64_t total = 0;
    std::size_t codeCount = 0;
    for (const std::uint8_t* at = main; at < mainEnd;) {
        const auto* m = static_cast<const std::uint8_t*>(std::memchr(at, marker, mainEnd - at));
        if (!m) {
            total += mainEnd - at;
            break;
        }
        total += m - at;
        if (codeCount >= static_cast<std::size_t>(kMaxCodes) || 2 * codeCount + 2 > codeBytes) return false;
        const std::int16_t c = codeAt(codeCount++);
        if (c < 0 || static_cast<std::size_t>(c) > entries_.size()) return false;
        total += c == 0 ? 1 : static_cast<std::int64_t>(entries_[c - 1].size());
        if (total > decodedLength) return false;
        at = m + 1;
    }
    if (total > decodedLength) return false;

    Bytes out(static_cast<std::size_t>(total));
    std::uint8_t* o = out.data();
    std::size_t k = 0;
    for (const std::uint8_t* at = main; total > 0 && at < mainEnd;) {
        const auto* m = static_cast<const std::uint8_t*>(std::memchr(at, marker, mainEnd - at));
        const std::uint8_t* literalEnd = m ? m : mainEnd;
        std::memcpy(o, at, literalEnd - at);
        o += literalEnd - at;
        if (!m) break;
        const std::int16_t c = codeAt(k++);
        if (c == 0) {
            *o++ = marker;
        } else {
            const ByteView entry = entries_[c - 1];
            std::memcpy(o, entry.data(), entry.size());
            o += entry.size();
        }
        at = m + 1;
    }
    data = std::move(out);
    return true;
}

} // namespace compression
