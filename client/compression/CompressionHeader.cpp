/*
 * Reads and strips the 32-byte chunk header: a 20-byte marker, then little-endian 32-bit
 * compressed and uncompressed sizes at offsets 24 and 28. It also gives Stage its default
 * behaviour. TakeChunkPayload and ReadChunkPayload both run Init then Read, with the same bounds
 * check; the first moves the payload to the front of its buffer, the second only points at it. The
 * default OpenInput gathers every piece and decodes them as one chunk on finish.
 */
#include "client/compression/CompressionHeader.h"

#include <cstdint>
#include <cstring>

namespace compression {

bool GFCompressionHeader_Init(GFCompressionHeader& header) {
    header = {};
    header.HeaderSize = kHeaderSize;
    return true;
}

bool GFCompressionHeader_Read(ByteView data, GFCompressionHeader& header, const HeaderMessageSink& sink) {
    // Zeroed first, so a failed read leaves both sizes at 0.
    header.CompressedSize = 0;
    header.UncompressedSize = 0;
    if (data.size() < static_cast<std::size_t>(kHeaderSize)) return false;
    if (std::memcmp(data.data(), kHeaderString, kHeaderStringSize) != 0) {
        if (sink) {
            const std::string found(reinterpret_cast<const char*>(data.data()), kHeaderStringSize);
            sink("internal error in GFCompressionHeader_Read(): wrong compression header string:\n'" +
                 found + "' !");
        }
        return false;
    }
    std::int32_t compressed = 0, uncompressed = 0;
    // These reads cannot fail once 32 bytes are known to be there; bytes 20 to 23 are not read.
    ReadInt32(data, 24, compressed);
    ReadInt32(data, 28, uncompressed);
    header.CompressedSize = compressed;
    header.UncompressedSize = uncompressed;
    return true;
}

// Example: HeaderSize 32, CompressedSize 100 and 200 bytes of data give consumed 132 and leave the
// 100 payload bytes, dropping the 68 that follow. A negative size fails the check.
bool GFCompressionHeader_Remove(Bytes& data, const GFCompressionHeader& header, std::int32_t& consumed) {
    if (!InBounds(header.HeaderSize, header.CompressedSize, data.size())) return false;
    consumed = header.HeaderSize + header.CompressedSize;
    data.erase(data.begin(), data.begin() + header.HeaderSize);
    data.resize(static_cast<std::size_t>(header.CompressedSize));
    return true;
}

bool TakeChunkPayload(Bytes& data, GFCompressionHeader& header, std::int32_t& consumed,
                      const HeaderMessageSink& sink) {
    GFCompressionHeader_Init(header);
    if (!GFCompressionHeader_Read(data, header, sink)) return false;
    return GFCompressionHeader_Remove(data, header, consumed);
}

bool ReadChunkPayload(ByteView data, GFCompressionHeader& header, std::int32_t& consumed,
                      const HeaderMessageSink& sink, ByteView& payload) {
    GFCompressionHeader_Init(header);
    if (!GFCompressionHeader_Read(data, header, sink) ||
        !InBounds(header.HeaderSize, header.CompressedSize, data.size()))
        return false;
    consumed = header.HeaderSize + header.CompressedSize;
    payload = data.subspan(static_cast<std::size_t>(header.HeaderSize), static_cast<std::size_t>(header.CompressedSize));
    return true;
}

bool Stage::DecodeFrom(ByteView data, std::int32_t& consumed, ByteSink& out) {
    // Copied so that DecodeTo may take or change the bytes without touching the caller's span.
    Bytes copy(data.begin(), data.end());
    return DecodeTo(copy, consumed, out);
}

namespace {

class GatheredInput final : public StageInput {
public:
    GatheredInput(Stage& stage, ByteSink& out) : stage_(stage), out_(out) {}
    bool put(ByteView bytes) override {
        // The gathered total is capped at INT32_MAX, the largest size a chunk field can state.
        if (bytes_.size() + bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return true;
    }
    bool take(Bytes& bytes) override {
        // The caller's buffer is swapped in without a copy only while nothing has been gathered
        // yet; otherwise it is appended.
        if (!bytes_.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return put(bytes);
        bytes_.swap(bytes);
        return true;
    }
    bool finish() override {
        std::int32_t consumed = 0;
        // The gathered bytes are decoded as a single chunk, and the count consumed is not used.
        return stage_.DecodeTo(bytes_, consumed, out_);
    }

private:
    Stage& stage_;
    ByteSink& out_;
    Bytes bytes_;
};

} // namespace

std::unique_ptr<StageInput> Stage::OpenInput(ByteSink& out) { return std::make_unique<GatheredInput>(*this, out); }

// data is replaced only when DecodeTo succeeds.
bool Stage::Decompress(Bytes& data, std::int32_t& consumed) {
    Bytes decoded;
    CollectingSink sink(decoded);
    if (!DecodeTo(data, consumed, sink)) return false;
    data = std::move(decoded);
    return true;
}

} // namespace compression
