// The lzma method's encoder: the LZMA SDK's encoder, coding one block per
// chunk of a single stream (client/compression/Lzma.h has the layout).
#include "tool/encode/Encoders.h"

#include "shared/base/LittleEndian.h"

#include <algorithm>
#include <cstdlib>

#pragma push_macro("_WIN32")
#undef _WIN32
#include "LzmaEnc.h"
#pragma pop_macro("_WIN32")

extern "C" {
// The SDK's block encoder (defined in LzmaEnc.c, not declared in its
// header): codes from where the last block ended until the input ends or
// the block reaches desiredPackSize, the range coder started afresh and
// flushed at the block's end; the dictionary and the coder's state carry on.
SRes LzmaEnc_CodeOneMemBlock(CLzmaEncHandle pp, Bool reInit, Byte* dest, size_t* destLen, UInt32 desiredPackSize,
                             UInt32* unpackSize);
// Readies the encoder to read its input from a stream as it codes
// (defined in LzmaEnc.c for its LZMA2 encoder, not declared in its header).
SRes LzmaEnc_PrepareForLzma2(CLzmaEncHandle pp, ISeqInStream* inStream, UInt32 keepWindowSize, ISzAlloc* alloc,
                             ISzAlloc* allocBig);
}

namespace compression::encode {

namespace {

void* Allocate(void*, size_t size) { return std::malloc(size); }
void Release(void*, void* address) { std::free(address); }
ISzAlloc gAllocator = {Allocate, Release};

// The encoder ends a block once it is within 8 KB of the size it is asked
// for (far more than one step of its parse writes): a block needs room
// beyond that.
constexpr std::size_t kBlockMargin = 8 * 1024;
// A block decodes to at most this many bytes (well inside the header's
// 32-bit field, however repetitive the input).
constexpr std::uint32_t kMaxBlockOutput = std::uint32_t(1) << 28;

class Encoder {
public:
    Encoder() : handle_(LzmaEnc_Create(&gAllocator)) {}
    ~Encoder() {
        if (handle_) LzmaEnc_Destroy(handle_, &gAllocator, &gAllocator);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    CLzmaEncHandle get() const { return handle_; }

private:
    CLzmaEncHandle handle_;
};


// The coder's literal and position bits for what the stream begins with:
// text (nearly all bytes printable) gains from pb = 0, as its matches and
// literals fall on no byte boundary; anything else keeps LZMA's usual pb = 2.
int PositionBits(ByteView sample) {
    std::size_t textLike = 0;
    for (const std::uint8_t b : sample) textLike += (b >= 32 && b < 127) || b == '\t' || b == '\n' || b == '\r';
    return textLike * 10 >= sample.size() * 9 ? 0 : 2;
}

// The encoder's input: the sample read first, then the rest from `read`,
// never more than the stream's size.
struct Input {
    ISeqInStream stream;
    const LzmaRead* read;
    ByteView sample;
    std::uint64_t left;
    bool failed = false;

    static SRes Read(void* self, void* buffer, size_t* size) {
        auto& in = *static_cast<Input*>(self);
        auto* to = static_cast<std::uint8_t*>(buffer);
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(*size, in.left));
        std::size_t given = 0;
        if (!in.sample.empty()) {
            given = std::min(want, in.sample.size());
            std::copy_n(in.sample.begin(), given, to);
            in.sample = in.sample.subspan(given);
        } else if (want > 0) {
            given = (*in.read)(std::span<std::uint8_t>(to, want));
            if (given == 0 || given > want) {
                in.failed = true;
                return SZ_ERROR_READ;
            }
        }
        in.left -= given;
        *size = given;
        return SZ_OK;
    }
};

} // namespace

bool EncodeLzmaStream(std::uint64_t size, const LzmaRead& read, const std::function<bool(ByteView)>& write,
                      std::size_t maxChunk) {
    if (size == 0) return true;
    const std::size_t firstExtra = 1 + kLzmaStreamHead;
    if (maxChunk < std::size_t(kHeaderSize) + firstExtra + kBlockMargin + 64) return false;
    // The first bytes decide the coder's settings; they are coded from here.
    Bytes sample(static_cast<std::size_t>(std::min<std::uint64_t>(size, 64 * 1024)));
    for (std::size_t at = 0; at < sample.size();) {
        const std::size_t n = read(std::span<std::uint8_t>(sample.data() + at, sample.size() - at));
        if (n == 0 || n > sample.size() - at) return false;
        at += n;
    }
    Encoder encoder;
    if (!encoder.get()) return false;
    CLzmaEncProps properties;
    LzmaEncProps_Init(&properties);
    properties.level = 9;
    properties.dictSize = LzmaDictionarySize(size);
    properties.reduceSize = static_cast<UInt32>(std::min<std::uint64_t>(size, 0xFFFFFFFFu));
    // The longest match the coder looks for, and so how hard it searches:
    // the most LZMA allows, for the smallest setups.
    properties.fb = 273;
    properties.lc = 3;
    properties.lp = 0;
    properties.pb = PositionBits(sample);
    properties.numThreads = 1;
    properties.writeEndMark = 0;
    if (LzmaEnc_SetProps(encoder.get(), &properties) != SZ_OK) return false;
    Byte encoded[5];
    SizeT encodedSize = sizeof encoded;
    if (LzmaEnc_WriteProperties(encoder.get(), encoded, &encodedSize) != SZ_OK || encodedSize != sizeof encoded)
        return false;
    Input input{{&Input::Read}, &read, sample, size};
    // The stream read as it is coded: what is held is the encoder's window
    // (its dictionary and match finder), whatever the stream's size.
    if (LzmaEnc_PrepareForLzma2(encoder.get(), &input.stream, 0, &gAllocator, &gAllocator) != SZ_OK) return false;

    Bytes payload;
    std::uint64_t done = 0;
    int chunks = 0;
    while (done < size) {
        const bool first = done == 0;
        payload.assign(1, first ? kLzmaFirst : 0);
        if (first) {
            // The coder's lc/lp/pb byte; its dictionary follows from the size.
            payload.push_back(encoded[0]);
            payload.resize(payload.size() + 8);
            shared::storeLe64(&payload[2], size);
        }
        const std::size_t head = payload.size();
        const std::size_t room = maxChunk - std::size_t(kHeaderSize) - head;
        payload.resize(head + room);
        size_t written = room;
        UInt32 decoded = kMaxBlockOutput;
        if (LzmaEnc_CodeOneMemBlock(encoder.get(), first, payload.data() + head, &written,
                                    static_cast<UInt32>(room), &decoded) != SZ_OK ||
            input.failed || decoded == 0 || decoded > size - done)
            return false;
        payload.resize(head + written);
        done += decoded;
        if (done == size) payload[0] |= kLzmaLast;
        if (++chunks > kMaxChunks) return false;
        if (!write(MakeChunk(payload, static_cast<std::int32_t>(decoded)))) return false;
    }
    return !input.failed;
}

std::optional<Bytes> EncodeLzmaChunks(ByteView content, std::size_t maxChunk) {
    Bytes out;
    std::size_t at = 0;
    const LzmaRead read = [&](std::span<std::uint8_t> buffer) {
        const std::size_t n = std::min(buffer.size(), content.size() - at);
        std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
        at += n;
        return n;
    };
    const bool coded = EncodeLzmaStream(content.size(), read, [&](ByteView chunk) {
        out.insert(out.end(), chunk.begin(), chunk.end());
        return true;
    }, maxChunk);
    if (!coded) return std::nullopt;
    return out;
}

} // namespace compression::encode
