#include "client/compression/Huffman.h"

#include "shared/base/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace compression {

namespace {
constexpr std::int64_t kLengthsAt = 8;    // 256 code lengths
constexpr std::int64_t kCodeBitsAt = 264; // code bits, then the coded data

inline std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

void PutInt32(std::uint8_t* at, std::int32_t value) { shared::storeLe32(at, static_cast<std::uint32_t>(value)); }

std::int32_t GetInt32(const std::uint8_t* at) { return static_cast<std::int32_t>(shared::loadLe32(at)); }
} // namespace

bool GFCompression_HuffmanTree_Read(HuffmanTreeInfo& info, ByteView payload) {
    info = {};
    std::int32_t bitCount = 0;
    if (!ReadInt32(payload, 4, bitCount) || bitCount < 0) return false;
    const std::int64_t codeBytes = (std::int64_t(bitCount) + 7) / 8;
    if (!InBounds(kLengthsAt, 256 + codeBytes, payload.size())) return false;
    info.CodeBitCount = bitCount;
    info.TreeByteCount = static_cast<std::int32_t>(256 + codeBytes);
    info.treeData = payload.subspan(kLengthsAt, static_cast<std::size_t>(info.TreeByteCount));
    return true;
}

bool GFCompression_HuffmanTree_BuildCodeTable(HuffmanCodeTable& table, const HuffmanTreeInfo& info) {
    if (info.treeData.size() < 256) return false;
    std::int64_t sum = 0;
    for (int s = 0; s < 256; ++s) {
        table[s].Length = info.treeData[s];
        table[s].Bits.fill(0);
        sum += table[s].Length;
    }
    // Lengths and CodeBitCount that disagree would read past the code bits.
    if (sum != info.CodeBitCount) return false;
    std::int64_t bit = 256 * 8;
    for (int s = 0; s < 256; ++s) {
        for (int b = 0; b < table[s].Length; ++b, ++bit)
            table[s].Bits[b] = (info.treeData[bit >> 3] >> (7 - (bit & 7))) & 1;
    }
    return true;
}

namespace {
void SortLengths(const std::int32_t* lengths, SortedOrder& sorted) {
    // The selection swaps, step k: take the smallest non-zero length among
    // positions k..255 and swap position k with the first position of that
    // length. Instead of scanning, each length keeps a bit set of the
    // positions >= k that hold it, and one bit set says which lengths occur.
    std::uint64_t positions[256][4] = {};
    std::uint64_t occurring[4] = {};
    auto set = [](std::uint64_t* bits, int i) { bits[i >> 6] |= std::uint64_t(1) << (i & 63); };
    auto clear = [](std::uint64_t* bits, int i) { bits[i >> 6] &= ~(std::uint64_t(1) << (i & 63)); };
    auto lowest = [](const std::uint64_t* bits) {
        for (int w = 0; w < 4; ++w)
            if (bits[w]) return 64 * w + __builtin_ctzll(bits[w]);
        return -1;
    };
    for (int i = 0; i < 256; ++i) {
        sorted[i] = {static_cast<std::uint8_t>(i), lengths[i]};
        if (lengths[i] > 0 && lengths[i] < 256) {
            set(positions[lengths[i]], i);
            set(occurring, lengths[i]);
        }
    }
    for (int k = 0; k < 256; ++k) {
        const int smallest = lowest(occurring);
        if (smallest < 0) break; // only zero lengths left: every swap is with itself
        const int j = lowest(positions[smallest]);
        const std::int32_t movedLength = sorted[k].Length;
        std::swap(sorted[k], sorted[j]);
        clear(positions[smallest], j);
        if (j != k && movedLength != 0) {
            clear(positions[movedLength], k);
            set(positions[movedLength], j);
        }
        if (lowest(positions[smallest]) < 0) clear(occurring, smallest);
    }
}
} // namespace

void GFCompression_HuffmanTree_Sort(const HuffmanCodeTable& table, SortedOrder& sorted) {
    std::int32_t lengths[256];
    for (int i = 0; i < 256; ++i) lengths[i] = table[i].Length;
    SortLengths(lengths, sorted);
}

void SortCodeLengths(const std::uint8_t* lengths, SortedOrder& sorted) {
    std::int32_t wide[256];
    for (int i = 0; i < 256; ++i) wide[i] = lengths[i];
    SortLengths(wide, sorted);
}

Bytes BuildSortedTableImage(const HuffmanCodeTable& table, const SortedOrder& sorted) {
    Bytes image(kTableImageSize, 0);
    std::int32_t first[256], last[256];
    for (int L = 0; L < 256; ++L) first[L] = 0, last[L] = -1;
    std::int32_t current = 0;
    for (int i = 0; i < 256; ++i) {
        std::uint8_t* e = image.data() + i * kTableEntrySize;
        const SortedEntry& s = sorted[i];
        e[0] = s.Symbol;
        PutInt32(e + kEntryLengthAt, s.Length);
        std::memcpy(e + kEntryBitsAt, table[s.Symbol].Bits.data(), 256);
        if (s.Length != current) {
            last[current] = i - 1;
            current = s.Length;
            first[current] = i;
        }
    }
    last[current] = 255;
    first[0] = 0;
    last[0] = -1;
    std::uint8_t* index = image.data() + 1 * kTableEntrySize;
    for (int L = 0; L < 256; ++L) {
        PutInt32(index + kEntryFirstAt + 4 * L, first[L]);
        PutInt32(index + kEntryLastAt + 4 * L, last[L]);
    }
    return image;
}

bool ReadSortedTableImage(const std::uint8_t* image, HuffmanCodeTable& table, SortedOrder& sorted) {
    bool seen[256] = {};
    std::int32_t previous = 1;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = image + i * kTableEntrySize;
        const std::int32_t length = GetInt32(e + kEntryLengthAt);
        if (length < 0 || length > 255 || seen[e[0]]) return false;
        if (length != 0 && (previous == 0 || length < previous)) return false;
        previous = length;
        seen[e[0]] = true;
        sorted[i] = {e[0], length};
        HuffmanCode& code = table[e[0]];
        code.Length = length;
        for (int b = 0; b < 256; ++b) code.Bits[b] = b < length ? (e[kEntryBitsAt + b] & 1) : 0;
    }
    return true;
}

void HuffmanDecoder::build(const HuffmanCodeTable& table, const SortedOrder& sorted) {
    // Packed as a payload carries them, in symbol order.
    Bytes bits(256 * 32 + 8, 0);
    std::size_t bit = 0;
    for (int s = 0; s < 256; ++s) {
        const int length = std::min<std::int32_t>(std::max<std::int32_t>(table[s].Length, 0), 255);
        for (int b = 0; b < length; ++b, ++bit)
            bits[bit >> 3] |= static_cast<std::uint8_t>((table[s].Bits[b] & 1) << (7 - (bit & 7)));
    }
    build(sorted, bits.data());
}

void HuffmanDecoder::build(const SortedOrder& sorted, const std::uint8_t* codeBits) {
    std::uint32_t firstBit[256];
    std::uint8_t length[256] = {};
    for (const SortedEntry& s : sorted) length[s.Symbol] = static_cast<std::uint8_t>(std::clamp(s.Length, 0, 255));
    std::uint32_t at = 0;
    for (int s = 0; s < 256; ++s) firstBit[s] = at, at += length[s];

    // A binary trie of all codes. Entries go in in table order, so of two
    // equal codes the earlier keeps its node: the rule's "first entry of
    // that length" wins; a node that ends a code ends the search there, so
    // the shortest match wins.
    nodes_.assign(1, Node{{-1, -1}, -1});
    for (const SortedEntry& s : sorted) {
        if (length[s.Symbol] == 0) continue;
        std::int32_t node = 0;
        for (std::uint32_t bit = firstBit[s.Symbol], end = bit + length[s.Symbol]; bit < end; ++bit) {
            const int b = (codeBits[bit >> 3] >> (7 - (bit & 7))) & 1;
            std::int32_t next = nodes_[node].child[b];
            if (next < 0) {
                next = static_cast<std::int32_t>(nodes_.size());
                nodes_[node].child[b] = next;
                nodes_.push_back(Node{{-1, -1}, -1});
            }
            node = next;
        }
        if (nodes_[node].symbol < 0) nodes_[node].symbol = s.Symbol;
    }
    shortest_ = kLookupBits + 1;
    for (int sym = 0; sym < 256; ++sym)
        if (length[sym] != 0 && length[sym] < shortest_) shortest_ = length[sym];
    single_.resize(std::size_t(1) << kLookupBits);
    table_.resize(single_.size());
    walk(0, 0, 0);
    // For each width r that a third symbol may find (from the shortest code
    // to what two shortest codes leave), at 2^r - 1: per r-bit pattern the
    // code that ends within it as  length | 1 << 6 | symbol << 24, or 0.
    // Only the widths a third symbol may find are read: up to what two
    // shortest codes leave.
    const int widest = std::max(0, kLookupBits - 2 * shortest_);
    last_.assign(std::size_t(2) << widest, 0);
    for (int r = shortest_; r <= kLookupBits - 2 * shortest_; ++r)
        for (std::uint32_t q = 0; q < (1u << r); ++q) {
            const std::uint32_t e = single_[q << (kLookupBits - r)];
            if ((e & 0xC0) != 0 && int(e & 63) <= r) last_[(1u << r) - 1 + q] = (e & 63) | 1u << 6 | (e >> 8) << 24;
        }
    compose(0, 0, 0, 0);

    identity_ = true;
    for (int s = 0; s < 256 && identity_; ++s) identity_ = length[s] == 8 && codeBits[s] == s;
}

namespace {
void Fill(std::uint32_t* at, std::uint32_t n, std::uint32_t value) {
    for (std::uint32_t k = 0; k < n; ++k) at[k] = value;
}
} // namespace

// The single-symbol entries of every pattern that begins with the `depth`
// bits of `prefix`, which lead to trie node `node`.
void HuffmanDecoder::walk(std::int32_t node, std::uint32_t prefix, int depth) {
    const Node& n = nodes_[node];
    std::uint32_t* at = single_.data() + (prefix << (kLookupBits - depth));
    const std::uint32_t span = 1u << (kLookupBits - depth);
    if (n.symbol >= 0) Fill(at, span, std::uint32_t(depth) | 1u << 6 | std::uint32_t(n.symbol) << 8);
    else if (depth == kLookupBits) *at = std::uint32_t(node) << 8;
    else
        for (int b = 0; b < 2; ++b) {
            if (n.child[b] >= 0) walk(n.child[b], prefix << 1 | b, depth + 1);
            else Fill(at + b * span / 2, span / 2, 0); // no code continues that way
        }
}

// The entries of every pattern that begins with the `used` bits of
// `prefix`, in which `count` symbols have ended: each further code that
// ends within the pattern is one of the single entries.
void HuffmanDecoder::compose(std::uint32_t prefix, int used, std::uint32_t symbols, int count) {
    const int rest = kLookupBits - used;
    std::uint32_t* out = table_.data() + (prefix << rest);
    if (count == 2) {
        // The third symbol: the same for every two before it, so from the
        // table of what ends within `rest` bits (added: the length to the
        // bits used, one to the count, the symbol into the top byte).
        const std::uint32_t base = std::uint32_t(used) | 2u << 6 | symbols << 8;
        const std::uint32_t* last = last_.data() + (1u << rest) - 1;
        for (std::uint32_t q = 0; q < (1u << rest); ++q) out[q] = base + last[q];
        return;
    }
    for (std::uint32_t q = 0; q < (1u << rest);) {
        const std::uint32_t e = single_[q << used];
        const int length = e & 63;
        if ((e & 0xC0) == 0 || length > rest) {
            // No further code ends in the pattern.
            out[q++] = count ? std::uint32_t(used) | std::uint32_t(count) << 6 | symbols << 8 : e;
            continue;
        }
        const std::uint32_t span = 1u << (rest - length);
        const std::uint32_t more = symbols | (e >> 8) << (8 * count);
        // Where even the shortest code would not fit behind it, no further
        // symbol can end: the whole span is one entry.
        if (count < 2 && length + shortest_ <= rest) compose(prefix << length | q >> (rest - length), used + length, more, count + 1);
        else Fill(out + q, span, std::uint32_t(used + length) | std::uint32_t(count + 1) << 6 | more << 8);
        q += span;
    }
}

bool HuffmanDecoder::decodeSlow(std::int32_t node, ByteView payload, std::uint64_t& bit,
                                std::uint8_t& symbol) const {
    const std::uint64_t end = std::uint64_t(payload.size()) * 8;
    for (;;) {
        if (bit >= end) return false;
        const int b = (payload[bit >> 3] >> (7 - (bit & 7))) & 1;
        ++bit;
        node = nodes_[node].child[b];
        if (node < 0) return false;
        if (nodes_[node].symbol >= 0) {
            symbol = static_cast<std::uint8_t>(nodes_[node].symbol);
            return true;
        }
    }
}

bool HuffmanDecoder::decode(ByteView payload, std::uint64_t bit, std::size_t count, std::uint8_t* out) const {
    const std::uint64_t end = std::uint64_t(payload.size()) * 8;
    const std::uint8_t* bytes = payload.data();
    const std::uint32_t* table = table_.data();
    constexpr int K = kLookupBits;
    // Lookups per load: eight bytes at the cursor give at least 57 bits.
    constexpr int kRounds = 57 / K;
    std::size_t i = 0;
    if (identity_ && bit % 8 == 0) {
        // All codes are eight bits long and spell their own byte.
        if ((end - bit) / 8 < count) return false;
        std::memcpy(out, bytes + bit / 8, count);
        return true;
    }
    // Fast part: each lookup writes four bytes (up to three symbols and a
    // spare), so it stops while a whole load's worth still fits the output.
    while (bit + 64 <= end && i + 3 * kRounds + 1 <= count) {
        std::uint64_t window = LoadBigEndian64(bytes + (bit >> 3)) << (bit & 7);
        for (int r = 0; r < kRounds; ++r) {
            const std::uint32_t e = table[window >> (64 - K)];
            if ((e & 0xC0) == 0) {
                // No code ends in the next K bits: on from the trie node.
                if (e == 0) return false;
                bit += K;
                if (!decodeSlow(static_cast<std::int32_t>(e >> 8), payload, bit, out[i])) return false;
                ++i;
                break;
            }
            const std::uint32_t symbols = e >> 8;
            std::memcpy(out + i, &symbols, 4); // little-endian: the first symbol first
            i += (e >> 6) & 3;
            window <<= (e & 63);
            bit += e & 63;
        }
    }
    // The last bytes: the data padded with zero bits; an entry counts only
    // when its codes lie in the data and its symbols are still wanted.
    while (i < count) {
        if (bit >= end) return false;
        std::uint64_t window = 0;
        for (std::uint64_t at = bit >> 3, k = 0; at < payload.size() && k < 8; ++at, ++k)
            window |= std::uint64_t(bytes[at]) << (56 - 8 * k);
        window <<= (bit & 7);
        const std::uint32_t e = table[window >> (64 - K)];
        const std::uint32_t n = (e >> 6) & 3, used = e & 63;
        if (n != 0 && used <= end - bit && i + n <= count) {
            for (std::uint32_t k = 0; k < n; ++k) out[i + k] = static_cast<std::uint8_t>(e >> (8 + 8 * k));
            i += n;
            bit += used;
        } else {
            if (!decodeSlow(0, payload, bit, out[i])) return false;
            ++i;
        }
    }
    return true;
}

bool GFCompression_Huffman_DecodeBuiltIn(const HuffmanCodeTable& table, const SortedOrder& sorted,
                                         ByteView payload, std::int64_t startBit, std::int32_t decodedLength,
                                         std::uint8_t* output) {
    if (decodedLength <= 0) return decodedLength == 0;
    HuffmanDecoder decoder;
    decoder.build(table, sorted);
    return decoder.decode(payload, FirstBitOfStartBit(startBit), static_cast<std::size_t>(decodedLength), output);
}

bool HuffmanStage::DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& sink) {
    GFCompressionHeader header;
    ByteView payload;
    if (!ReadChunkPayload(data, header, consumed, sink_, payload)) return false;

    HuffmanTreeInfo info;
    if (!GFCompression_HuffmanTree_Read(info, payload)) return false;
    // Lengths and CodeBitCount that disagree would read past the code bits.
    std::int64_t sum = 0;
    for (int s = 0; s < 256; ++s) sum += info.treeData[s];
    if (sum != info.CodeBitCount) return false;
    SortedOrder sorted;
    SortCodeLengths(info.treeData.data(), sorted);

    std::int32_t decodedLength = 0;
    ReadInt32(payload, 0, decodedLength);
    // Every symbol takes at least one bit: a longer claim cannot be met and
    // must not size the output.
    const std::int64_t dataBytes = std::int64_t(payload.size()) - (kLengthsAt + info.TreeByteCount);
    if (decodedLength < 0 || decodedLength > 8 * dataBytes) return false;
    const std::int64_t startBit = 8 * (std::int64_t(info.TreeByteCount) + 9);

    // Room for the next stage's read-ahead (an lz77 stage pads its block).
    Bytes out;
    out.reserve(static_cast<std::size_t>(decodedLength) + 16);
    out.resize(static_cast<std::size_t>(decodedLength));
    bool ok = true;
    if (present_ && library_ && present_()) {
        auto table = std::make_unique<HuffmanCodeTable>();
        GFCompression_HuffmanTree_BuildCodeTable(*table, info);
        const Bytes image = BuildSortedTableImage(*table, sorted);
        ok = library_->huffmanDecompressString(image.data(), static_cast<std::int32_t>(payload.size()),
                                               payload.data(), static_cast<std::int32_t>(startBit),
                                               decodedLength, out.data());
    } else if (decodedLength > 0) {
        decoder_.build(sorted, info.treeData.data() + 256);
        ok = decoder_.decode(payload, FirstBitOfStartBit(startBit), out.size(), out.data());
    }
    if (!ok) return false;
    return out.empty() || sink.take(out);
}

} // namespace compression
