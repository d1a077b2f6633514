#include "client/compression/Huffman.h"

#include "shared/base/LittleEndian.h"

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

void GFCompression_HuffmanTree_Sort(const HuffmanCodeTable& table, SortedOrder& sorted) {
    // The selection swaps, step k: take the smallest non-zero length among
    // positions k..255 and swap position k with the first position of that
    // length. Instead of scanning, each length keeps a bit set of the
    // positions >= k that hold it, and one bit set says which lengths occur.
    std::uint64_t positions[256][4] = {};
    std::uint64_t lengths[4] = {};
    auto set = [](std::uint64_t* bits, int i) { bits[i >> 6] |= std::uint64_t(1) << (i & 63); };
    auto clear = [](std::uint64_t* bits, int i) { bits[i >> 6] &= ~(std::uint64_t(1) << (i & 63)); };
    auto lowest = [](const std::uint64_t* bits) {
        for (int w = 0; w < 4; ++w)
            if (bits[w]) return 64 * w + __builtin_ctzll(bits[w]);
        return -1;
    };
    for (int i = 0; i < 256; ++i) {
        sorted[i] = {static_cast<std::uint8_t>(i), table[i].Length};
        if (table[i].Length > 0 && table[i].Length < 256) {
            set(positions[table[i].Length], i);
            set(lengths, table[i].Length);
        }
    }
    for (int k = 0; k < 256; ++k) {
        const int smallest = lowest(lengths);
        if (smallest < 0) break; // only zero lengths left: every swap is with itself
        const int j = lowest(positions[smallest]);
        const std::int32_t movedLength = sorted[k].Length;
        std::swap(sorted[k], sorted[j]);
        clear(positions[smallest], j);
        if (j != k && movedLength != 0) {
            clear(positions[movedLength], k);
            set(positions[movedLength], j);
        }
        if (lowest(positions[smallest]) < 0) clear(lengths, smallest);
    }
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
    nodes_.assign(1, Node{});
    // Entries go in in table order, so of two equal codes the earlier keeps
    // its node: the rule's "first entry of that length" wins.
    for (const SortedEntry& s : sorted) {
        if (s.Length == 0) continue;
        std::int32_t node = 0;
        const HuffmanCode& code = table[s.Symbol];
        for (int b = 0; b < s.Length; ++b) {
            std::int32_t& next = nodes_[node].child[code.Bits[b]];
            if (next < 0) {
                next = static_cast<std::int32_t>(nodes_.size());
                nodes_.push_back(Node{}); // `next` is not used after this
            }
            node = nodes_[node].child[code.Bits[b]];
        }
        if (nodes_[node].symbol < 0) nodes_[node].symbol = s.Symbol;
    }
    lookup_.assign(std::size_t(1) << kLookupBits, 0);
    fill(0, 0, 0);

    constexpr std::uint32_t kMask = (1u << kLookupBits) - 1;
    pairs_.assign(lookup_.size(), 0);
    for (std::uint32_t p = 0; p <= kMask; ++p) {
        const std::uint32_t first = lookup_[p];
        const std::uint32_t firstBits = (first >> 8) & 0xFF;
        if (firstBits == 0) continue;
        std::uint32_t entry = (first & 0xFF) | firstBits << 16 | 1u << 24;
        // The second code may only depend on bits inside the pattern.
        const std::uint32_t second = lookup_[(p << firstBits) & kMask];
        const std::uint32_t secondBits = (second >> 8) & 0xFF;
        if (secondBits != 0 && firstBits + secondBits <= kLookupBits)
            entry = (first & 0xFF) | (second & 0xFF) << 8 | (firstBits + secondBits) << 16 | 2u << 24;
        pairs_[p] = entry;
    }

    identity_ = true;
    for (int s = 0; s < 256 && identity_; ++s) {
        if (table[s].Length != 8) identity_ = false;
        for (int b = 0; b < 8 && identity_; ++b)
            if (table[s].Bits[b] != ((s >> (7 - b)) & 1)) identity_ = false;
    }
}

void HuffmanDecoder::fill(std::int32_t node, int depth, std::uint32_t prefix) {
    const Node& n = nodes_[node];
    const std::size_t span = std::size_t(1) << (kLookupBits - depth);
    std::uint32_t* at = lookup_.data() + (std::size_t(prefix) << (kLookupBits - depth));
    if (n.symbol >= 0) {
        const std::uint32_t value = std::uint32_t(n.symbol) | std::uint32_t(depth) << 8;
        for (std::size_t i = 0; i < span; ++i) at[i] = value;
        return;
    }
    if (depth == kLookupBits) {
        *at = std::uint32_t(node) << 16;
        return;
    }
    for (int b = 0; b < 2; ++b) {
        if (n.child[b] >= 0) fill(n.child[b], depth + 1, prefix << 1 | b);
        // Missing children keep 0: no code continues that way.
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
    const std::uint32_t* lookup = lookup_.data();
    constexpr int K = kLookupBits;
    std::size_t i = 0;
    if (identity_ && bit % 8 == 0) {
        // All codes are eight bits long and spell their own byte.
        if ((end - bit) / 8 < count) return false;
        std::memcpy(out, bytes + bit / 8, count);
        return true;
    }
    const std::uint32_t* pairs = pairs_.data();
    // Fast part: eight whole bytes can be loaded at the cursor; one load
    // gives at least 57 bits, enough for four lookups. Two output bytes are
    // written per lookup, so it stops one short of the end.
    while (i + 2 <= count && bit + 64 <= end) {
        std::uint64_t window = LoadBigEndian64(bytes + (bit >> 3)) << (bit & 7);
        int used = 0;
        do {
            const std::uint32_t e = pairs[window >> (64 - K)];
            const std::uint32_t symbols = e >> 24;
            if (symbols == 0) {
                const std::uint32_t single = lookup[window >> (64 - K)];
                if (single == 0) return false;
                bit += used + K;
                if (!decodeSlow(static_cast<std::int32_t>(single >> 16), payload, bit, out[i])) return false;
                ++i;
                used = -1;
                break;
            }
            const int len = (e >> 16) & 0xFF;
            out[i] = static_cast<std::uint8_t>(e);
            out[i + 1] = static_cast<std::uint8_t>(e >> 8);
            i += symbols;
            window <<= len;
            used += len;
        } while (i + 2 <= count && used + K <= 57);
        if (used >= 0) bit += used;
    }
    // The last bytes: pad with zero bits and check the match fits.
    while (i < count) {
        if (bit >= end) return false;
        std::uint64_t window = 0;
        for (std::uint64_t at = bit >> 3, k = 0; at < payload.size() && k < 8; ++at, ++k)
            window |= std::uint64_t(bytes[at]) << (56 - 8 * k);
        window <<= (bit & 7);
        const std::uint64_t remaining = end - bit;
        const std::uint32_t e = lookup[window >> (64 - K)];
        const int len = (e >> 8) & 0xFF;
        if (len == 0) {
            if (e == 0 || remaining < static_cast<std::uint64_t>(K)) return false;
            bit += K;
            if (!decodeSlow(static_cast<std::int32_t>(e >> 16), payload, bit, out[i])) return false;
            ++i;
            continue;
        }
        if (static_cast<std::uint64_t>(len) > remaining) return false;
        out[i++] = static_cast<std::uint8_t>(e);
        bit += len;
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
    if (!TakeChunkPayload(data, header, consumed, sink_)) return false;
    const ByteView payload(data);

    HuffmanTreeInfo info;
    if (!GFCompression_HuffmanTree_Read(info, payload)) return false;
    auto table = std::make_unique<HuffmanCodeTable>();
    if (!GFCompression_HuffmanTree_BuildCodeTable(*table, info)) return false;
    SortedOrder sorted;
    GFCompression_HuffmanTree_Sort(*table, sorted);

    std::int32_t decodedLength = 0;
    ReadInt32(payload, 0, decodedLength);
    // Every symbol takes at least one bit: a longer claim cannot be met and
    // must not size the output.
    const std::int64_t dataBytes = std::int64_t(payload.size()) - (kLengthsAt + info.TreeByteCount);
    if (decodedLength < 0 || decodedLength > 8 * dataBytes) return false;
    const std::int64_t startBit = 8 * (std::int64_t(info.TreeByteCount) + 9);

    Bytes out(static_cast<std::size_t>(decodedLength), 0);
    bool ok;
    if (present_ && library_ && present_()) {
        const Bytes image = BuildSortedTableImage(*table, sorted);
        ok = library_->huffmanDecompressString(image.data(), static_cast<std::int32_t>(payload.size()),
                                               payload.data(), static_cast<std::int32_t>(startBit),
                                               decodedLength, out.data());
    } else {
        ok = GFCompression_Huffman_DecodeBuiltIn(*table, sorted, payload, startBit, decodedLength, out.data());
    }
    if (!ok) return false;
    return out.empty() || sink.put(out);
}

} // namespace compression
