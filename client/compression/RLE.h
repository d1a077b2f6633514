// The rle stage: a marker byte introduces a run of the byte before it, or an
// escaped marker.
#pragma once

#include "client/compression/CompressionHeader.h"
#include "client/compression/Huffman.h" // CodecLibraryPresence

namespace compression {

// Decodes a bare payload. Output: DecodedLength bytes, zero-filled past what
// the runs produce. Fails on runs past DecodedLength, a marker or 0xFE chain
// with no count byte, a payload shorter than 5 bytes, and a DecodedLength
// that the payload could not produce even in the best case.
bool GFCompression_RLE_DecodeBuiltIn(Bytes& data);

// The most bytes n payload bytes can decode to: every run-data byte yields
// at most 254 bytes.
inline std::int64_t RleOutputBound(std::int64_t payloadLength) {
    return payloadLength <= 5 ? 0 : 254 * (payloadLength - 5);
}

class RLEStage final : public Stage {
public:
    RLEStage(HeaderMessageSink sink = {}, CodecLibraryPresence present = {},
             platform::CodecLibrary* library = nullptr)
        : sink_(std::move(sink)), present_(std::move(present)), library_(library) {}
    // GFCompression_RLE_Decompress.
    bool Decompress(Bytes& data, std::int32_t& consumed) override;

private:
    bool GFCompression_RLE_DecodeWithLibrary(Bytes& data);

    HeaderMessageSink sink_;
    CodecLibraryPresence present_;
    platform::CodecLibrary* library_;
};

} // namespace compression
