#include "client/compression/LZ77.h"

#include "shared/base/LittleEndian.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace compression {

namespace {

std::uint64_t HashBytes(ByteView bytes) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t v;
        std::memcpy(&v, bytes.data() + i, 8);
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

// The markers of a main stream, in order. Sixteen bytes are compared at
// once and their markers taken one by one from the mask; the stream may be
// read up to `readableEnd` (the payload's end).
class MarkerScan {
public:
    MarkerScan(const std::uint8_t* begin, const std::uint8_t* end, const std::uint8_t* readableEnd, std::uint8_t marker)
        : scan_(begin), end_(end), readableEnd_(readableEnd), marker_(marker) {}
    // The next marker, or null. Inlined, so that the scan's state stays in
    // registers.
    __attribute__((always_inline)) const std::uint8_t* next() {
        while (mask_ == 0) {
            if (scan_ >= end_) return nullptr;
#ifdef __SSE2__
            if (readableEnd_ - scan_ >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan_));
                mask_ = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(marker_)))));
                if (end_ - scan_ < 16) mask_ &= (1u << (end_ - scan_)) - 1;
                base_ = scan_;
                scan_ += 16;
                continue;
            }
#endif
            const auto* m = static_cast<const std::uint8_t*>(std::memchr(scan_, marker_, std::size_t(end_ - scan_)));
            scan_ = m ? m + 1 : end_;
            return m;
        }
        const std::uint8_t* m = base_ + __builtin_ctz(mask_);
        mask_ &= mask_ - 1;
        return m;
    }

private:
    const std::uint8_t* scan_;
    const std::uint8_t* end_;
    const std::uint8_t* readableEnd_;
    const std::uint8_t* base_ = nullptr;
    unsigned mask_ = 0;
    std::uint8_t marker_;
};

// Appends n bytes at cursor o of a piece that starts at `begin`, handing
// the piece on first when they do not fit; bytes of more than a piece go on
// as they are. The new cursor, or null when the sink refused.
std::uint8_t* CopyLong(std::uint8_t* begin, std::uint8_t* o, const std::uint8_t* src, std::size_t n, ByteSink& sink) {
    if (std::size_t(begin + kPieceSize - o) < n) {
        if (o != begin && !sink.put(ByteView(begin, std::size_t(o - begin)))) return nullptr;
        o = begin;
    }
    if (n > kPieceSize) return sink.put(ByteView(src, n)) ? o : nullptr;
    if (n) std::memcpy(o, src, n);
    return o + n;
}

} // namespace

void LZ77Stage::GFCompression_LZ77_DictionaryReset() {
    entries_.clear();
    hashes_.clear();
    for (std::uint32_t at : usedSlots_) slots_[at] = 0;
    usedSlots_.clear();
}

bool LZ77Stage::isKnown(ByteView bytes, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t number = slots_[at];
        if (number == 0) return false;
        const ByteView e = entries_[number - 1];
        if (hashes_[number - 1] == hash && e.size() == bytes.size() &&
            std::memcmp(e.data(), bytes.data(), bytes.size()) == 0)
            return true;
    }
}

void LZ77Stage::GFCompression_LZ77_DictionaryAdd(ByteView bytes) {
    if (bytes.empty()) return;
    if (slots_.size() < 2 * static_cast<std::size_t>(kMaxEntries)) slots_.assign(65536, 0);
    const std::uint64_t hash = HashBytes(bytes);
    if (isKnown(bytes, hash)) return;
    if (entries_.size() >= static_cast<std::size_t>(kMaxEntries)) return;
    entries_.push_back(bytes);
    hashes_.push_back(hash);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(entries_.size());
    usedSlots_.push_back(static_cast<std::uint32_t>(at));
}

bool LZ77Stage::DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) {
    GFCompressionHeader header;
    ByteView chunkPayload;
    if (!ReadChunkPayload(data, header, consumed, sink_, chunkPayload)) return false;
    return decodePayload(data, std::size_t(header.HeaderSize), chunkPayload.size(), out);
}

bool LZ77Stage::decodePayload(Bytes& data, std::size_t from, std::size_t size, ByteSink& sink) {
    // Entries added by a caller between blocks point elsewhere: start clean.
    GFCompression_LZ77_DictionaryReset();
    block_ = std::move(data);
    data.clear();
    // Sixteen readable bytes behind the payload, so that a short copy from
    // it always moves sixteen at once.
    const std::size_t blockSize = block_.size();
    block_.resize(blockSize + 16);
    const ByteView payload = ByteView(block_.data(), blockSize).subspan(from, size);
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
    std::int64_t p = indexAt + 4 + indexLength;
    while (p + 4 < n) {
        std::int32_t entryLength = 0;
        ReadInt32(payload, p, entryLength);
        if (entryLength < 0 || p + 4 + entryLength >= n) break; // a negative length ends it too
        GFCompression_LZ77_DictionaryAdd(payload.subspan(static_cast<std::size_t>(p + 4),
                                                         static_cast<std::size_t>(entryLength)));
        p += 4 + entryLength;
    }

    // One pass; every code is checked before it is used, and the output
    // never passes DecodedLength. It leaves in pieces as it is produced:
    // 16,384 codes of a large entry make gigabytes from a small block.
    const std::uint8_t* main = payload.data() + 9;
    const std::uint8_t* mainEnd = main + mainLength;
    const std::uint8_t* payloadEnd = payload.data() + payload.size();
    const std::uint8_t* codes = indexStream_.data();
    const std::size_t codeCount = std::min<std::size_t>(indexStream_.size() / 2, kMaxCodes);
    const std::size_t limit = static_cast<std::size_t>(decodedLength);
    // The output cursor stays in a register: short copies move 16 bytes at
    // once into the piece (it has 16 spare bytes); the rest goes through
    // CopyLong.
    piece_.resize(kPieceSize + 16);
    std::uint8_t* const begin = piece_.data();
    std::uint8_t* const full = begin + kPieceSize;
    std::uint8_t* o = begin;
    const auto copy = [&](const std::uint8_t* src, std::size_t n) __attribute__((always_inline)) {
        if (n <= 16 && std::size_t(full - o) >= n) {
            std::memcpy(o, src, 16);
            o += n;
            return true;
        }
        o = CopyLong(begin, o, src, n, sink);
        return o != nullptr;
    };
    const ByteView* entries = entries_.data();
    const std::size_t entryCount = entries_.size();
    std::size_t total = 0, k = 0;
    MarkerScan markers(main, mainEnd, payloadEnd, marker);
    for (const std::uint8_t* at = main; at < mainEnd;) {
        const std::uint8_t* m = markers.next();
        const std::uint8_t* literalEnd = m ? m : mainEnd;
        const std::size_t literals = literalEnd - at;
        if (total + literals > limit) return false;
        if (!copy(at, literals)) return false;
        total += literals;
        if (!m) break;
        if (k >= codeCount) return false; // more markers than codes, or past the 16,384th
        const std::int16_t c = static_cast<std::int16_t>(shared::loadLe16(codes + 2 * k));
        ++k;
        if (c < 0 || static_cast<std::size_t>(c) > entryCount) return false;
        if (c == 0) {
            if (total + 1 > limit || !(o = CopyLong(begin, o, &marker, 1, sink))) return false;
            ++total;
        } else {
            const ByteView entry = entries[c - 1];
            if (total + entry.size() > limit) return false;
            if (!copy(entry.data(), entry.size())) return false;
            total += entry.size();
        }
        at = m + 1;
    }
    return o == begin || sink.put(ByteView(begin, std::size_t(o - begin)));
}

} // namespace compression
