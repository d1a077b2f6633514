// The huffman stage on any chunk, and the table decoder against the plain
// decoding rule on the same table and data.
#include "StageFuzz.h"

#include "client/compression/Huffman.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using namespace compression;

// The rule, bit by bit over the sorted order.
std::optional<Bytes> PlainDecode(const HuffmanCodeTable& table, const SortedOrder& sorted, ByteView payload,
                                 std::uint64_t bit, std::size_t count) {
    // The per-length ranges of the sorted order.
    int first[256], last[256];
    for (int L = 0; L < 256; ++L) first[L] = 0, last[L] = -1;
    for (int i = 0; i < 256; ++i) {
        const int L = sorted[i].Length;
        if (L == 0) continue;
        if (last[L] < 0) first[L] = i;
        last[L] = i;
    }
    Bytes out;
    std::uint8_t code[256];
    for (std::size_t n = 0; n < count; ++n) {
        int L = 0;
        for (bool found = false; !found;) {
            if (L == 255 || bit >= payload.size() * 8) return std::nullopt;
            code[L++] = (payload[bit >> 3] >> (7 - (bit & 7))) & 1;
            ++bit;
            for (int i = first[L]; i <= last[L]; ++i)
                if (std::memcmp(table[sorted[i].Symbol].Bits.data(), code, L) == 0) {
                    out.push_back(sorted[i].Symbol);
                    found = true;
                    break;
                }
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HuffmanStage stage;
    FuzzStage(stage, data, size);

    // Differential: the first bytes give up to 24 codes (symbol, length,
    // bits), the rest is coded data.
    if (size < 2) return 0;
    auto table = std::make_unique<HuffmanCodeTable>();
    std::size_t at = 0;
    const int codes = data[at++] % 24;
    for (int k = 0; k < codes && at + 3 <= size; ++k) {
        HuffmanCode& e = (*table)[data[at]];
        e.Length = 1 + data[at + 1] % 20;
        e.Bits.fill(0);
        const std::uint32_t bits = data[at + 2] * 0x010203u;
        for (int b = 0; b < e.Length; ++b) e.Bits[b] = (bits >> (b % 24)) & 1;
        at += 3;
    }
    SortedOrder sorted;
    GFCompression_HuffmanTree_Sort(*table, sorted);
    // Kept short: the plain rule is slow.
    const ByteView payload(data + at, std::min<std::size_t>(size - at, 256));
    const std::size_t count = payload.size() * 2;
    const auto expected = PlainDecode(*table, sorted, payload, 0, count);
    Bytes out(count);
    HuffmanDecoder decoder;
    decoder.build(*table, sorted);
    const bool ok = decoder.decode(payload, 0, count, out.data());
    if (ok != expected.has_value() || (ok && out != *expected)) __builtin_trap();
    return 0;
}
