// Compressed files: the method name at the start, then chunks decoded through
// one stage or a chain of stages; the file is replaced only as a whole.
#pragma once

#include "client/compression/TempFiles.h"
#include "client/compression/Huffman.h"
#include "client/compression/LZ77.h"
#include "client/compression/Lzma.h"
#include "client/compression/RLE.h"
#include "client/compression/ZLib.h"
#include "shared/platform/CodecLibrary.h"
#include "shared/platform/Platform.h"

#include <optional>
#include <string>
#include <vector>

namespace compression {

inline constexpr std::size_t kMethodFieldSize = 20;
inline constexpr std::int64_t kFirstChunkAt = 25;
inline constexpr int kMaxChunks = 32767;

enum class StageKind { Huffman, RLE, LZ77, ZLib, Lzma };

// The stages of a method name (already cut at NUL and lowered), in the
// order they are applied; nothing for a name that is no method.
std::optional<std::vector<StageKind>> StagesOfMethod(const std::string& method);
// The method name field of a file's first bytes: cut at the first NUL, lowered.
std::string MethodNameOfField(ByteView firstBytes);

std::string GFCompression_GetDirectory(const std::string& path);

// GFCompressionmod: owns the stages for the program's lifetime (the
// lz77 stage keeps its index stream between blocks and files).
class Decompressor {
public:
    // `library` may be null: the built-in decoders are then always used.
    Decompressor(platform::Machine machine, compression::RandomGenerator& random,
                 platform::CodecLibrary* library);

    bool GFCompression_DecompressFile(const std::string& path, bool keepTemporary, std::string& temporaryName);
    bool GFCompression_CodecLibraryPresent();
    std::string GFCompression_GetTempFileName(const std::string& directory);

    // Runs the stages of one chunk on buffer, each stage handing its output
    // on to the next in pieces and the last to `out`; consumed is the first
    // stage's.
    bool DecodeChunkTo(const std::vector<StageKind>& stages, Bytes& buffer, std::int32_t& consumed,
                       ByteSink& out);
    // The same for a chunk that stays where it lies.
    bool DecodeChunkFrom(const std::vector<StageKind>& stages, ByteView chunk, std::int32_t& consumed,
                         ByteSink& out);
    // The same with the whole output left in buffer.
    bool DecodeChunk(const std::vector<StageKind>& stages, Bytes& buffer, std::int32_t& consumed);
    // Around the chunks of one file (Stage::BeginFile, Stage::EndFile):
    // EndFile is false when a stream of the file has not ended.
    void BeginFile(const std::vector<StageKind>& stages);
    bool EndFile(const std::vector<StageKind>& stages);

    // Buffers passed on from one file to the next, so that each file's
    // blocks are not fetched from the system (and cleared by it) anew:
    // a lent buffer keeps its size from before (empty at first).
    // `least`: the size wanted, so that the one nearest above it is lent.
    Bytes LendBuffer(std::size_t least);
    void KeepBuffer(Bytes&& buffer);

private:
    template <class Decode>
    bool decodeChain(const std::vector<StageKind>& stages, ByteSink& out, Decode decodeFirst);
    void showError(const std::string& text);
    Stage& stage(StageKind kind);

    platform::Machine machine_;
    compression::RandomGenerator& random_;
    HuffmanStage huffman_;
    RLEStage rle_;
    LZ77Stage lz77_;
    ZLibStage zlib_;
    LzmaStage lzma_;
    std::vector<Bytes> spare_;
};

} // namespace compression
