// Encoders for the stages and whole compressed files, for the build
// tool and the tests. The decoders never depend on this folder.
#pragma once

#include "client/compression/Compression.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace compression::encode {

// A chunk: the 32-byte header, then the payload.
Bytes MakeChunk(ByteView payload, std::int32_t uncompressedSize);

// Bare payloads of one block each; nothing when the block cannot be coded
// in one payload (the lz77 code limit).
Bytes EncodeHuffmanPayload(ByteView input);
Bytes EncodeRlePayload(ByteView input);
std::optional<Bytes> EncodeLz77Payload(ByteView input);
Bytes EncodeZlibPayload(ByteView input);

// The chunks of one lzma stream over the whole content, none larger than
// maxChunk bytes (header included); nothing for empty content.
std::optional<Bytes> EncodeLzmaChunks(ByteView content, std::size_t maxChunk = kWindowSize);

// The same chunks for a stream of `size` bytes that `read` gives in order
// (filling what it can of its buffer; 0 or more than asked is a failure),
// each chunk handed to `write` as it is made: what is held is the coder's
// window, bounded by the dictionary, whatever the size. False when `read`
// gives fewer than `size` bytes, `write` refuses, or the coder fails.
using LzmaRead = std::function<std::size_t(std::span<std::uint8_t>)>;
bool EncodeLzmaStream(std::uint64_t size, const LzmaRead& read, const std::function<bool(ByteView)>& write,
                      std::size_t maxChunk = kWindowSize);

// One stage's chunk for a block (an lzma chunk holds a whole stream).
std::optional<Bytes> EncodeStageChunk(StageKind stage, ByteView input);
// The outer chunk of a method's stages (encoded in reverse order of decoding).
std::optional<Bytes> EncodeMethodChunk(const std::vector<StageKind>& stages, ByteView input);

// A whole compressed file for one of the method names (as written into
// the name field); nothing for an unknown name.
std::optional<Bytes> CompressFile(const std::string& method, ByteView content);

// The same file made piece by piece, for contents too large to hold: `read`
// fills its buffer from the content's next bytes and gives the count (0 at
// the end, fewer only at the end), `write` takes the compressed file's bytes
// in order. At most one block of content and its chunk are held at a time.
// The bytes written are exactly CompressFile's for the same content; false
// for an unknown name, a content the method cannot code, or when `read`
// reports a failure (`readFailed`) or `write` returns false.
// With `size` (the content's length) an lzma file is coded as it is read;
// without it, the content is gathered first.
struct StreamEnds {
    std::function<std::size_t(std::span<std::uint8_t>)> read;
    std::function<bool()> readFailed;
    std::function<bool(ByteView)> write;
    std::optional<std::uint64_t> size = std::nullopt;
};
bool CompressStream(const std::string& method, const StreamEnds& ends);

} // namespace compression::encode
