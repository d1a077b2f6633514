// The 32-byte chunk header of compressed files and the stage interface that
// every decoder (lz77, huffman, rle, zlib) implements.
#pragma once

#include "client/compression/Bytes.h"

#include <cstdint>
#include <functional>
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

// Init + Read + Remove, the opening of every stage.
bool TakeChunkPayload(Bytes& data, GFCompressionHeader& header, std::int32_t& consumed,
                      const HeaderMessageSink& sink);

// The stage interface: on entry data begins with a chunk header; on success
// it holds exactly the decoded bytes and consumed is 32 + CompressedSize.
class Stage {
public:
    virtual ~Stage() = default;
    virtual bool Decompress(Bytes& data, std::int32_t& consumed) = 0;
};

} // namespace compression
