// The rle stage: a marker byte introduces a run of the byte before it, or an
// escaped marker.
#pragma once

#include "client/compression/CompressionHeader.h"
#include "client/compression/Huffman.h" // CodecLibraryPresence

namespace compression {

// The most bytes n payload bytes can decode to: every run-data byte yields
// at most 254 bytes.
inline std::int64_t RleOutputBound(std::int64_t payloadLength) {
    return payloadLength <= 5 ? 0 : 254 * (payloadLength - 5);
}

// The built-in decoder over a bare payload of a known length, fed in pieces
// of any size; the output leaves in pieces. Output: DecodedLength bytes,
// zero-filled past what the runs produce. Fails on runs past DecodedLength,
// a marker or 0xFE chain with no count byte, a payload shorter than 5
// bytes, and a DecodedLength that the payload could not produce even in the
// best case.
class RlePayloadDecoder final : public StageInput {
public:
    RlePayloadDecoder(std::int64_t payloadLength, ByteSink& out) : payloadLength_(payloadLength), out_(out) {}
    bool put(ByteView bytes) override;
    bool finish() override;

private:
    enum class State { Prefix, Literals, Count, Failed };
    bool take(ByteView bytes);
    bool count(std::uint8_t byte);

    std::int64_t payloadLength_;
    PieceWriter out_;
    State state_ = State::Prefix;
    std::uint8_t prefix_[5] = {};
    std::size_t prefixBytes_ = 0;
    std::uint8_t marker_ = 0;
    std::uint8_t previous_ = 0; // the payload byte before the current one
    std::uint8_t repeated_ = 0;
    std::size_t copies_ = 0;
    std::size_t room_ = 0;
    std::int64_t received_ = 0;
};

// The whole-buffer form: data holds a bare payload, then the decoded bytes.
bool GFCompression_RLE_DecodeBuiltIn(Bytes& data);

class RLEStage final : public Stage {
public:
    // The codec library hands back its whole output at once: it is used for
    // outputs up to this size; a larger one is decoded by the built-in
    // decoder, which gives the same bytes in pieces.
    static constexpr std::int64_t kLibraryOutputLimit = std::int64_t(32) << 20;

    RLEStage(HeaderMessageSink sink = {}, CodecLibraryPresence present = {},
             platform::CodecLibrary* library = nullptr)
        : sink_(std::move(sink)), present_(std::move(present)), library_(library) {}
    // GFCompression_RLE_Decompress.
    bool DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) override;
    // Decodes as the bytes arrive, unless the library is to be asked.
    std::unique_ptr<StageInput> OpenInput(ByteSink& out) override;

private:
    friend class RleChunkInput;
    bool useLibrary();
    bool decodePayload(Bytes& payload, bool library, ByteSink& out);
    bool GFCompression_RLE_DecodeWithLibrary(Bytes& payload, ByteSink& out);

    HeaderMessageSink sink_;
    CodecLibraryPresence present_;
    platform::CodecLibrary* library_;
};

} // namespace compression
