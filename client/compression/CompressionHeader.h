// The 32-byte chunk header of compressed files and the stage interface that
// every decoder (lz77, huffman, rle, zlib) implements.
#pragma once

#include "client/compression/ByteSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace compression {

inline constexpr char kHeaderString[] = "GFCOMPRESSIONHEADER ";
inline constexpr std::size_t kHeaderStringSize = 20;
inline constexpr std::int32_t kHeaderSize = 32;
// The most a chunk, header included, may occupy in a file: the read window.
inline constexpr std::int32_t kWindowSize = 1034240;

struct GFCompressionHeader {
    std::int32_t HeaderSize = 0;
    std::int32_t CompressedSize = 0;
    std::int32_t UncompressedSize = 0;
};

// Receives the wrong-header text; empty when nobody shows messages
// (the build tool, fuzzing).
using HeaderMessageSink = std::function<void(const std::string& text)>;

bool GFCompressionHeader_Init(GFCompressionHeader& header);

// Reads the header at the start of data. Fails silently when fewer than 32
// bytes are there; reports a wrong header string through `sink`.
bool GFCompressionHeader_Read(ByteView data, GFCompressionHeader& header, const HeaderMessageSink& sink);

// Leaves only the payload in data. Unlike a plain move this checks the
// declared size against the bytes present: a negative CompressedSize or one
// that reaches past the buffer fails.
bool GFCompressionHeader_Remove(Bytes& data, const GFCompressionHeader& header, std::int32_t& consumed);

// Init + Read, and the payload found where Remove would move it from:
// the same checks without moving the bytes.
bool ReadChunkPayload(ByteView data, GFCompressionHeader& header, std::int32_t& consumed,
                      const HeaderMessageSink& sink, ByteView& payload);

// Init + Read + Remove, the opening of every stage.
bool TakeChunkPayload(Bytes& data, GFCompressionHeader& header, std::int32_t& consumed,
                      const HeaderMessageSink& sink);

// The stage interface. Every stage hands its output on in pieces as it
// decodes (ByteSink.h), so memory stays bounded by the input, whatever the
// output size; each stage's output is at most 2^31 - 1 bytes, the largest
// size the format's 32-bit fields can state.
class Stage {
public:
    virtual ~Stage() = default;
    // Decodes the chunk at the start of data (the stage may take its bytes)
    // into `out`; consumed is 32 + CompressedSize.
    virtual bool DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) = 0;
    // The same for a chunk that stays where it lies (the caller's buffer).
    // By default it is copied first; a stage that only reads its payload
    // decodes it in place.
    virtual bool DecodeFrom(ByteView data, std::int32_t& consumed, ByteSink& out);
    // The stage as a later stage of a chain, its input arriving in pieces.
    // By default the input is gathered and decoded at the end: the stages
    // that follow huffman get at most eight times a read window.
    virtual std::unique_ptr<StageInput> OpenInput(ByteSink& out);
    // The chunks of one file are decoded between these two. A stage whose
    // stream runs over several chunks starts afresh at BeginFile; EndFile
    // says whether the file ended where its stream ends (a file cut at a
    // chunk boundary does not).
    virtual void BeginFile() {}
    virtual bool EndFile() { return true; }
    // On success data holds exactly the decoded bytes.
    bool Decompress(Bytes& data, std::int32_t& consumed);
};

} // namespace compression
