/*
 * Encoders for the compressed file format. Huffman, RLE, LZ77-dictionary and zlib each code a
 * block into a bare payload, and MakeChunk puts a header before it. EncodeMethodChunk nests a
 * method's stages, coding each stage's chunk with the stage before it. CompressStream writes the
 * method name padded to kFirstChunkAt, then reads the content in blocks and emits one chunk per
 * block. When a block's chunk is too large or cannot be coded, it halves the block and retries. A
 * method of lzma alone is handed to EncodeLzmaStream or EncodeLzmaChunks instead, and CompressFile
 * runs CompressStream over an in-memory buffer.
 */
#include "tool/encode/Encoders.h"

#include "shared/base/TextCase.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <queue>
#include <string_view>
#include <unordered_map>

namespace compression::encode {

namespace {

constexpr int kMaxCodeLength = 12; // every code decodes in one table lookup

// The byte becomes the escape marker, so the rarest byte needs the fewest escapes. min_element
// returns the first minimum, so ties go to the lowest byte value, and empty input gives 0.
std::uint8_t LeastFrequentByte(ByteView input) {
    std::array<std::size_t, 256> count{};
    for (std::uint8_t b : input) ++count[b];
    return static_cast<std::uint8_t>(std::min_element(count.begin(), count.end()) - count.begin());
}

// Huffman code lengths of at most kMaxCodeLength bits: when the tree is too
// deep the counts are flattened and it is built again.
std::array<int, 256> CodeLengths(std::array<std::uint64_t, 256> freq) {
    // Each pass builds a full tree. `(f >> 1) | 1` halves the counts but keeps every used symbol
    // nonzero; for example 6 becomes 3 and 1 stays 1. Repeated passes drive all counts to 1, and a
    // tree of at most 256 equal weights is at most 8 deep, so the loop ends.
    for (;;) {
        std::array<int, 256> length{};
        // A leaf stores its symbol as left = -1 - symbol, which is always negative. An internal
        // node stores its two children's indices into `nodes`.
        struct Node {
            std::uint64_t weight;
            int left, right;
        };
        std::vector<Node> nodes;
        using Item = std::pair<std::uint64_t, int>;
        // A min-heap on (weight, node index): equal weights are merged in index order, so the
        // result does not vary between runs.
        std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
        for (int s = 0; s < 256; ++s)
            if (freq[s]) {
                nodes.push_back({freq[s], -1 - s, 0});
                heap.push({freq[s], static_cast<int>(nodes.size()) - 1});
            }
        if (nodes.empty()) return length;
        // A lone symbol gets a 1-bit code, since a 0-bit code could not be written.
        if (nodes.size() == 1) {
            length[-1 - nodes[0].left] = 1;
            return length;
        }
        while (heap.size() > 1) {
            auto [wa, a] = heap.top();
            heap.pop();
            auto [wb, b] = heap.top();
            heap.pop();
            nodes.push_back({wa + wb, a, b});
            heap.push({wa + wb, static_cast<int>(nodes.size()) - 1});
        }
        int deepest = 0;
        // Iterative depth-first walk from the root, which is the one item left on the heap; each
        // leaf's depth is its code length.
        std::vector<std::pair<int, int>> stack{{heap.top().second, 0}};
        while (!stack.empty()) {
            auto [node, depth] = stack.back();
            stack.pop_back();
            if (nodes[node].left < 0) {
                length[-1 - nodes[node].left] = depth;
                deepest = std::max(deepest, depth);
            } else {
                stack.push_back({nodes[node].left, depth + 1});
                stack.push_back({nodes[node].right, depth + 1});
            }
        }
        if (deepest <= kMaxCodeLength) return length;
        for (auto& f : freq)
            if (f) f = (f >> 1) | 1;
    }
}

// Packs codes most significant bit first. Only the low `bits_` bits of `acc_` are pending; older
// bits shift out of the 64-bit accumulator.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void put(std::uint32_t code, int length) { // code's bits, most significant first
        // `code` must fit in `length` bits, or its high bits would corrupt bits already pending.
        acc_ = acc_ << length | code;
        bits_ += length;
        while (bits_ >= 8) {
            bits_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(acc_ >> bits_));
        }
    }
    void flush() {
        // Zero-pads the pending bits on the right to a whole byte. The Huffman payload flushes its
        // tree section before the data, so each section starts on a byte boundary.
        if (bits_) out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - bits_)));
        bits_ = 0;
    }

private:
    Bytes& out_;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
};

bool IsWordByte(std::uint8_t b) { return std::isalnum(b) || b == '_'; }

} // namespace

// Writes the header string, then three int32 fields (header size, payload size, uncompressed
// size), then the payload itself.
Bytes MakeChunk(ByteView payload, std::int32_t uncompressedSize) {
    Bytes chunk(kHeaderString, kHeaderString + kHeaderStringSize);
    AppendInt32(chunk, kHeaderSize);
    AppendInt32(chunk, static_cast<std::int32_t>(payload.size()));
    AppendInt32(chunk, uncompressedSize);
    chunk.insert(chunk.end(), payload.begin(), payload.end());
    return chunk;
}

// Payload layout: the input size, the sum of all code lengths, 256 length bytes, each used
// symbol's code in symbol order, then the coded data. The symbol codes and the data are each
// padded to a byte.
Bytes EncodeHuffmanPayload(ByteView input) {
    std::array<std::uint64_t, 256> freq{};
    for (std::uint8_t b : input) ++freq[b];
    std::array<int, 256> length = CodeLengths(freq);
    // When the code saves next to nothing (data already compressed), every
    // byte gets eight bits and, being canonical, codes as itself: the
    // decoder then copies instead of looking up.
    std::uint64_t codedBits = 0;
    for (int s = 0; s < 256; ++s) codedBits += freq[s] * length[s];
    // For example, 1000 input bytes are 8000 raw bits; if the code takes 7920 bits or more, all
    // 256 lengths become 8. That includes absent symbols, so canonical assignment gives every
    // symbol its own byte value as its code.
    if (!input.empty() && codedBits * 100 >= std::uint64_t(input.size()) * 8 * 99) length.fill(8);

    // Canonical codes: prefix-free, assigned by (length, symbol).
    std::array<std::uint32_t, 256> code{};
    std::uint32_t next = 0;
    int previousLength = 0;
    // Within each length, symbols take codes in ascending order, shifted left when the length
    // grows. For example, lengths a=1, b=2, c=2 give a=0, then next=1 shifts to 2, so b=10 and
    // c=11.
    for (int L = 1; L <= kMaxCodeLength; ++L)
        for (int s = 0; s < 256; ++s)
            if (length[s] == L) {
                next <<= (L - previousLength);
                previousLength = L;
                code[s] = next++;
            }

    Bytes out;
    AppendInt32(out, static_cast<std::int32_t>(input.size()));
    std::int32_t bitCount = 0;
    // The sum of the lengths is exactly the bit count of the tree section written below.
    for (int L : length) bitCount += L;
    AppendInt32(out, bitCount);
    for (int L : length) out.push_back(static_cast<std::uint8_t>(L));
    BitWriter tree(out);
    for (int s = 0; s < 256; ++s)
        if (length[s]) tree.put(code[s], length[s]);
    tree.flush();
    BitWriter data(out);
    for (std::uint8_t b : input) data.put(code[b], length[b]);
    data.flush();
    return out;
}

// Layout: the input size, the marker, then the stream. A literal marker is written as marker then
// 0xFF. A run is the literal followed either by up to two plain repeats or by marker, k bytes of
// 0xFE and c.
Bytes EncodeRlePayload(ByteView input) {
    const std::uint8_t marker = LeastFrequentByte(input);
    Bytes out;
    AppendInt32(out, static_cast<std::int32_t>(input.size()));
    out.push_back(marker);
    std::size_t i = 0;
    while (i < input.size()) {
        const std::uint8_t b = input[i];
        if (b == marker) { // an escaped marker: no run before it
            out.push_back(marker);
            out.push_back(0xFF);
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < input.size() && input[i + run] == b) ++run;
        out.push_back(b);
        // One run code repeats the literal just written: 254k + c + 1 copies.
        // It must cover the whole rest of the run, since the next marker
        // would repeat the code's last byte instead.
        const std::size_t copies = run - 1;
        if (copies >= 3) {
            out.push_back(marker);
            // For example, 300 copies give k = 299/254 = 1 and c = 45, and 254 + 45 + 1 = 300. c
            // is always between 0 and 253, so it can never be taken for 0xFE or the 0xFF escape.
            const std::size_t k = (copies - 1) / 254;
            out.insert(out.end(), k, 0xFE);
            out.push_back(static_cast<std::uint8_t>(copies - 1 - 254 * k));
        } else {
            out.insert(out.end(), copies, b);
        }
        i += run;
    }
    return out;
}

// Words are runs of letters, digits or '_' of at least four bytes. Each use of a word is replaced
// by the marker in `main` plus a 16-bit number in `index`. Number 0 stands for a literal marker
// byte. Fails when more codes are needed than kMaxCodes allows.
std::optional<Bytes> EncodeLz77Payload(ByteView input) {
    const std::uint8_t marker = LeastFrequentByte(input);
    auto text = [&](std::size_t at, std::size_t n) {
        return std::string_view(reinterpret_cast<const char*>(input.data()) + at, n);
    };
    auto wordEnd = [&](std::size_t at) {
        std::size_t end = at;
        while (end < input.size() && end - at < 255 && IsWordByte(input[end])) ++end;
        return end;
    };

    // Dictionary: words that save more than they cost.
    std::unordered_map<std::string_view, std::size_t> count;
    for (std::size_t i = 0; i < input.size();) {
        if (!IsWordByte(input[i])) {
            ++i;
            continue;
        }
        const std::size_t end = wordEnd(i);
        if (end - i >= 4) ++count[text(i, end - i)];
        i = end;
    }
    std::vector<std::pair<std::int64_t, std::string_view>> chosen;
    for (auto& [word, n] : count) {
        // Each use saves the word's length minus 3 (a marker byte plus two index bytes); the entry
        // itself costs the word plus its 4-byte length. A 6-byte word used 4 times gives 4*3-6-4 =
        // 2 and is kept; used 3 times it gives -1 and is dropped.
        const std::int64_t saving = std::int64_t(n) * (std::int64_t(word.size()) - 3) - std::int64_t(word.size()) - 4;
        if (saving > 0) chosen.push_back({saving, word});
    }
    // Highest saving first, ties by word bytes, so the chosen entries and their numbers do not
    // depend on hash-map iteration order.
    std::sort(chosen.begin(), chosen.end(), [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    if (chosen.size() > static_cast<std::size_t>(LZ77Stage::kMaxEntries)) chosen.resize(LZ77Stage::kMaxEntries);
    std::unordered_map<std::string_view, std::int16_t> number;
    // Entries are numbered from 1 in sorted order, which is also the order they are written at the
    // end.
    for (std::size_t k = 0; k < chosen.size(); ++k) number[chosen[k].second] = static_cast<std::int16_t>(k + 1);

    Bytes main, index;
    std::size_t codes = 0;
    auto putCode = [&](std::int16_t c) {
        if (codes >= static_cast<std::size_t>(LZ77Stage::kMaxCodes)) return false;
        main.push_back(marker);
        index.push_back(static_cast<std::uint8_t>(c));
        index.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(c) >> 8));
        ++codes;
        return true;
    };
    for (std::size_t i = 0; i < input.size();) {
        if (IsWordByte(input[i])) {
            const std::size_t end = wordEnd(i);
            const auto found = number.find(text(i, end - i));
            // Once the code limit is reached, dictionary words are copied as plain bytes. A marker
            // byte still needs code 0, so meeting one then makes the whole payload fail.
            if (found != number.end() && codes < static_cast<std::size_t>(LZ77Stage::kMaxCodes)) {
                putCode(found->second);
                i = end;
                continue;
            }
            for (; i < end; ++i) {
                if (input[i] != marker) main.push_back(input[i]);
                else if (!putCode(0)) return std::nullopt;
            }
            continue;
        }
        if (input[i] == marker) {
            if (!putCode(0)) return std::nullopt;
        } else {
            main.push_back(input[i]);
        }
        ++i;
    }

    // Layout: the input size, the marker, the size of `main` and its bytes, the size of `index`
    // and its bytes, then each entry as a length and its bytes.
    Bytes out;
    AppendInt32(out, static_cast<std::int32_t>(input.size()));
    out.push_back(marker);
    AppendInt32(out, static_cast<std::int32_t>(main.size()));
    out.insert(out.end(), main.begin(), main.end());
    AppendInt32(out, static_cast<std::int32_t>(index.size()));
    out.insert(out.end(), index.begin(), index.end());
    for (auto& [saving, word] : chosen) {
        AppendInt32(out, static_cast<std::int32_t>(word.size()));
        out.insert(out.end(), word.begin(), word.end());
    }
    // An entry is taken only when a byte follows it.
    if (!chosen.empty()) out.push_back(0);
    return out;
}

// Level-6 zlib data. The buffer is sized by compressBound and then trimmed to the size compress2
// reports.
Bytes EncodeZlibPayload(ByteView input) {
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    Bytes out(size);
    compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), 6);
    out.resize(size);
    return out;
}

// Every stage except lzma wraps its payload with the block's uncompressed size. An lzma block must
// fit one chunk: the payload size read at offset 24, plus the header, has to span the whole
// output, or the stream needed more chunks.
std::optional<Bytes> EncodeStageChunk(StageKind stage, ByteView input) {
    const auto size = static_cast<std::int32_t>(input.size());
    switch (stage) {
    case StageKind::Huffman: return MakeChunk(EncodeHuffmanPayload(input), size);
    case StageKind::RLE: return MakeChunk(EncodeRlePayload(input), size);
    case StageKind::ZLib: return MakeChunk(EncodeZlibPayload(input), size);
    case StageKind::Lzma: {
        auto chunks = EncodeLzmaChunks(input);
        // One chunk or none: the stream ends in it.
        if (!chunks || chunks->empty()) return std::nullopt;
        std::int32_t payload = 0;
        ReadInt32(*chunks, 24, payload);
        if (chunks->size() != std::size_t(kHeaderSize) + std::size_t(payload)) return std::nullopt;
        return chunks;
    }
    case StageKind::LZ77: break;
    }
    auto payload = EncodeLz77Payload(input);
    if (!payload) return std::nullopt;
    return MakeChunk(*payload, size);
}

// Stages are listed in decoding order, so the last one is coded first. For stages {A, B}, B codes
// the content and A codes B's chunk, and the decoder undoes A and then B.
std::optional<Bytes> EncodeMethodChunk(const std::vector<StageKind>& stages, ByteView input) {
    Bytes current(input.begin(), input.end());
    for (auto it = stages.rbegin(); it != stages.rend(); ++it) {
        auto chunk = EncodeStageChunk(*it, current);
        if (!chunk) return std::nullopt;
        current = std::move(*chunk);
    }
    return current;
}

bool CompressStream(const std::string& method, const StreamEnds& ends) {
    const auto stages = StagesOfMethod(shared::toLower(method));
    // The name is matched in lower case, but the head keeps it as given. A name longer than
    // kMethodFieldSize is refused.
    if (!stages || method.size() > kMethodFieldSize) return false;

    Bytes head(method.begin(), method.end());
    head.resize(kFirstChunkAt, 0);
    if (!ends.write(head)) return false;
    if (*stages == std::vector{StageKind::Lzma}) {
        // One stream over the file, cut into chunks by the encoder itself;
        // its first chunk states the stream's size: known, the file is coded
        // as it is read, otherwise it is gathered first.
        if (ends.size) {
            const LzmaRead read = [&](std::span<std::uint8_t> buffer) {
                const std::size_t n = ends.read(buffer);
                // EncodeLzmaStream treats a read of 0 as failure, so a reported read failure is
                // turned into 0.
                return ends.readFailed && ends.readFailed() ? 0 : n;
            };
            // A size of 0 writes no chunks, only the head.
            if (*ends.size > 0 && !EncodeLzmaStream(*ends.size, read, ends.write)) return false;
            // The content must end where its size says.
            std::uint8_t beyond[1];
            // Reading one more byte catches content longer than the stated size.
            return ends.read(beyond) == 0 && !(ends.readFailed && ends.readFailed());
        }
        Bytes content;
        std::array<std::uint8_t, 64 * 1024> piece;
        for (std::size_t n; (n = ends.read(piece)) > 0;) content.insert(content.end(), piece.begin(), piece.begin() + n);
        if (ends.readFailed && ends.readFailed()) return false;
        auto chunks = EncodeLzmaChunks(content);
        return chunks && ends.write(*chunks);
    }
    const bool dictionary = std::find(stages->begin(), stages->end(), StageKind::LZ77) != stages->end();
    // The lz77 code limit (16,384 per block) keeps its blocks small.
    std::size_t blockSize = dictionary ? 64 * 1024 : 1000 * 1000;
    // Content read but not yet coded; a block that does not fit one chunk
    // is coded again in halves, so its bytes stay here until coded.
    Bytes pending(blockSize);
    std::size_t held = 0;
    bool ended = false;
    int chunks = 0;
    for (;;) {
        while (!ended && held < blockSize) {
            const std::size_t n = ends.read(std::span(pending.data() + held, pending.size() - held));
            // A read of 0 ends the content, so the last block may hold fewer than blockSize bytes.
            if (n == 0) ended = true;
            held += n;
        }
        if (ends.readFailed && ends.readFailed()) return false;
        // With nothing held, every block has been written; empty content yields the head alone.
        if (held == 0) return true;
        const std::size_t take = std::min(blockSize, held);
        auto chunk = EncodeMethodChunk(*stages, ByteView(pending).first(take));
        // A chunk over kWindowSize, or a failed stage, halves the block and recodes the same
        // pending bytes. For example 1,000,000 becomes 500,000, then 250,000, and fails only at 1
        // byte.
        if (!chunk || chunk->size() > static_cast<std::size_t>(kWindowSize)) {
            if (blockSize == 1) return false;
            blockSize /= 2;
            continue;
        }
        if (++chunks > kMaxChunks || !ends.write(*chunk)) return false;
        // The uncoded rest moves to the front. After halving, reads can still fill the buffer past
        // blockSize because it keeps its first size, but `take` caps each block.
        std::copy(pending.begin() + static_cast<std::ptrdiff_t>(take),
                  pending.begin() + static_cast<std::ptrdiff_t>(held), pending.begin());
        held -= take;
    }
}

// Reads from `content` at offset `at`, reports no read failures, appends every write to `file`,
// and passes the size so an lzma file is coded directly.
std::optional<Bytes> CompressFile(const std::string& method, ByteView content) {
    Bytes file;
    std::size_t at = 0;
    const StreamEnds ends{[&](std::span<std::uint8_t> buffer) {
                              const std::size_t n = std::min(buffer.size(), content.size() - at);
                              std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
                              at += n;
                              return n;
                          },
                          nullptr,
                          [&](ByteView bytes) {
                              file.insert(file.end(), bytes.begin(), bytes.end());
                              return true;
                          },
                          content.size()};
    if (!CompressStream(method, ends)) return std::nullopt;
    return file;
}

} // namespace compression::encode
