/*
 * Decodes rle chunks, either whole through DecodeTo or piece by piece through OpenInput.
 * RlePayloadDecoder is a state machine fed in pieces: five prefix bytes give the decoded length
 * and the marker, then literal stretches are copied up to each marker, and the count bytes after a
 * marker emit a run of the byte before it. RLEStage hands a payload to the codec library when one
 * is present and its output fits kLibraryOutputLimit, and to the built-in decoder otherwise.
 * RleChunkInput splits an arriving chunk into header and payload and makes the same choice once
 * the header is complete.
 */
#include "client/compression/RLE.h"

#include <cstring>
#include <optional>

namespace compression {

bool RlePayloadDecoder::put(ByteView bytes) {
    // Any failure is final: once the state is Failed, every later put and finish returns false.
    if (state_ == State::Failed) return false;
    // Counted before take, so that finish can reject a payload that is longer or shorter than
    // payloadLength.
    received_ += static_cast<std::int64_t>(bytes.size());
    if (!take(bytes)) {
        state_ = State::Failed;
        return false;
    }
    return true;
}

bool RlePayloadDecoder::take(ByteView bytes) {
    const std::uint8_t* in = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    // The prefix may straddle calls; prefixBytes_ keeps how much of it has come so far.
    while (i < n && state_ == State::Prefix) {
        prefix_[prefixBytes_++] = in[i++];
        if (prefixBytes_ < 5) continue;
        std::int32_t decodedLength = 0;
        ReadInt32(ByteView(prefix_, 5), 0, decodedLength);
        // A length beyond the best case fails: a 10-byte payload allows at most 254 × 5 = 1270
        // decoded bytes, and one of 5 bytes or fewer allows only 0.
        if (decodedLength < 0 || decodedLength > RleOutputBound(payloadLength_)) return false;
        room_ = static_cast<std::size_t>(decodedLength);
        marker_ = prefix_[4];
        // A marker straight after the prefix therefore repeats the marker byte itself.
        previous_ = marker_;
        state_ = State::Literals;
    }
    while (i < n) {
        if (state_ == State::Count) {
            if (!count(in[i])) return false;
            previous_ = in[i++];
            continue;
        }
        // memchr finds the next marker in this piece; everything before it is one literal stretch,
        // copied at once.
        const auto* m = static_cast<const std::uint8_t*>(std::memchr(in + i, marker_, n - i));
        const std::size_t literals = (m ? static_cast<std::size_t>(m - in) : n) - i;
        // room_ is what is left of the decoded length; literals beyond it fail instead of
        // overrunning it.
        if (literals > room_) return false;
        if (literals) {
            if (!out_.append(in + i, literals, n - i)) return false;
            room_ -= literals;
            previous_ = in[i + literals - 1];
        }
        // With no marker left in this piece, the Literals state carries over into the next put.
        if (!m) break;
        i = static_cast<std::size_t>(m - in);
        // The run repeats the payload byte just before the marker, whether a literal, a count byte
        // or the marker itself; its count byte may arrive in this piece or the next.
        repeated_ = previous_;
        copies_ = 0;
        state_ = State::Count;
        previous_ = in[i++];
    }
    return true;
}

// The byte after a marker: 0xFE adds 254 and asks for another, 0xFF stands
// for the marker itself (after any 0xFE copies), c for c + 1 copies.
bool RlePayloadDecoder::count(std::uint8_t byte) {
    // Examples: 0x02 gives 3 copies, 0xFE 0x01 gives 254 + 2 = 256, and 0xFE 0xFF gives 254 copies
    // followed by one marker byte.
    if (byte == 0xFE) {
        copies_ += 254;
        // Checked at each 0xFE, so a long chain fails as soon as it passes room_, before anything
        // is written.
        return copies_ <= room_;
    }
    const bool escapedMarker = byte == 0xFF;
    if (!escapedMarker) copies_ += std::size_t(byte) + 1;
    // An escaped marker needs one byte of room beyond the copies.
    if (copies_ + (escapedMarker ? 1 : 0) > room_) return false;
    if (!out_.fill(repeated_, copies_)) return false;
    room_ -= copies_;
    if (escapedMarker) {
        if (!out_.put(marker_)) return false;
        --room_;
    }
    state_ = State::Literals;
    return true;
}

bool RlePayloadDecoder::finish() {
    // A run with no count byte, a payload cut short or over-long.
    if (state_ != State::Literals || received_ != payloadLength_) return false;
    // Set before the fill, so a second finish, or a put after finish, fails.
    state_ = State::Failed; // finished once
    // Runs that stop short of the decoded length are padded: a length of 10 with 7 bytes produced
    // gets 3 zeros.
    return out_.fill(0, room_) && out_.flush();
}

bool GFCompression_RLE_DecodeBuiltIn(Bytes& data) {
    Bytes decoded;
    CollectingSink sink(decoded);
    // The whole buffer is the payload, so the decoder sees it in a single put.
    RlePayloadDecoder decoder(static_cast<std::int64_t>(data.size()), sink);
    if (!decoder.put(data) || !decoder.finish()) return false;
    // data is replaced only on success; on failure it still holds the payload.
    data = std::move(decoded);
    return true;
}

// The library is asked only when the presence callback and the library pointer are both set and
// the callback reports true.
bool RLEStage::useLibrary() { return present_ && library_ && present_(); }

bool RLEStage::GFCompression_RLE_DecodeWithLibrary(Bytes& payload, ByteSink& out) {
    std::int32_t decoded = 0;
    if (!library_->rleDecompressString(static_cast<std::int32_t>(payload.size()), payload.data(), decoded))
        return false;
    // The library's count is outside input too: it must stay within what the
    // payload can produce before it sizes a buffer.
    if (decoded < 0 || decoded > RleOutputBound(std::int64_t(payload.size()))) return false;
    if (!payload.empty() && decoded == 0) return false;
    // A large output is decoded again by the built-in decoder, so that it leaves in pieces instead
    // of one buffer; the library's bytes are then never fetched.
    if (decoded > kLibraryOutputLimit) {
        RlePayloadDecoder decoder(static_cast<std::int64_t>(payload.size()), out);
        return decoder.put(payload) && decoder.finish();
    }
    Bytes bytes(static_cast<std::size_t>(decoded));
    if (decoded != 0 && !library_->getCompressionByteString(decoded, bytes.data())) return false;
    return bytes.empty() || out.put(bytes);
}

bool RLEStage::decodePayload(Bytes& payload, bool library, ByteSink& out) {
    if (library) return GFCompression_RLE_DecodeWithLibrary(payload, out);
    RlePayloadDecoder decoder(static_cast<std::int64_t>(payload.size()), out);
    return decoder.put(payload) && decoder.finish();
}

bool RLEStage::DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) {
    GFCompressionHeader header;
    // TakeChunkPayload leaves data holding just the payload; the library choice is made anew on
    // each call.
    if (!TakeChunkPayload(data, header, consumed, sink_)) return false;
    return decodePayload(data, useLibrary(), out);
}

// A chunk arriving in pieces: the header, then CompressedSize payload bytes
// (anything after them is not the chunk's). The payload goes through the
// built-in decoder as it comes, or is gathered for the library.
class RleChunkInput final : public StageInput {
public:
    RleChunkInput(RLEStage& stage, ByteSink& out) : stage_(stage), out_(out) {}

    bool put(ByteView bytes) override {
        if (failed_) return false;
        // The header is gathered across puts until kHeaderSize bytes have come.
        if (header_.size() < static_cast<std::size_t>(kHeaderSize)) {
            const std::size_t n = std::min(bytes.size(), kHeaderSize - header_.size());
            header_.insert(header_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            bytes = bytes.subspan(n);
            if (header_.size() == static_cast<std::size_t>(kHeaderSize) && !start()) return fail();
        }
        // Bytes past CompressedSize are dropped, and the call still succeeds.
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(bytes.size(), remaining_));
        if (n == 0) return true;
        remaining_ -= static_cast<std::int64_t>(n);
        // A decoder failure also marks this input as failed.
        if (decoder_) return decoder_->put(bytes.first(n)) || fail();
        gathered_.insert(gathered_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        return true;
    }

    bool finish() override {
        // A header cut short fails silently, like one of fewer than 32 bytes.
        if (failed_ || header_.size() < static_cast<std::size_t>(kHeaderSize) || remaining_ != 0) return false;
        if (decoder_) return decoder_->finish();
        // Reached only without a decoder, that is when the library is to be used and the payload
        // fits its limit.
        return stage_.decodePayload(gathered_, true, out_);
    }

private:
    bool start() {
        GFCompressionHeader header;
        GFCompressionHeader_Init(header);
        // A negative CompressedSize is rejected here, so remaining_ never starts out negative.
        if (!GFCompressionHeader_Read(header_, header, stage_.sink_) || header.CompressedSize < 0) return false;
        remaining_ = header.CompressedSize;
        // A payload too large to gather goes through the built-in decoder.
        if (!stage_.useLibrary() || header.CompressedSize > RLEStage::kLibraryOutputLimit)
            decoder_.emplace(header.CompressedSize, out_);
        return true;
    }
    bool fail() {
        failed_ = true;
        return false;
    }

    RLEStage& stage_;
    ByteSink& out_;
    Bytes header_;
    std::int64_t remaining_ = 0;
    std::optional<RlePayloadDecoder> decoder_;
    Bytes gathered_;
    bool failed_ = false;
};

std::unique_ptr<StageInput> RLEStage::OpenInput(ByteSink& out) { return std::make_unique<RleChunkInput>(*this, out); }

} // namespace compression
