// The lzma method's encoder: the LZMA SDK's encoder, coding one block per
// chunk of a single stream (client/compression/Lzma.h has the layout).
#include "tool/encode/Encoders.h"

#include "shared/base/LittleEndian.h"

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
SRes LzmaEnc_MemPrepare(CLzmaEncHandle pp, const Byte* src, SizeT srcLen, UInt32 keepWindowSize, ISzAlloc* alloc,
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

} // namespace

std::optional<Bytes> EncodeLzmaChunks(ByteView content, std::size_t maxChunk) {
    Bytes out;
    if (content.empty()) return out;
    const std::size_t firstExtra = 1 + kLzmaStreamHead;
    if (maxChunk < std::size_t(kHeaderSize) + firstExtra + kBlockMargin + 64) return std::nullopt;
    Encoder encoder;
    if (!encoder.get()) return std::nullopt;
    CLzmaEncProps properties;
    LzmaEncProps_Init(&properties);
    properties.level = 9;
    properties.dictSize = LzmaDictionarySize(content.size());
    properties.reduceSize = static_cast<UInt32>(std::min<std::size_t>(content.size(), 0xFFFFFFFFu));
    properties.numThreads = 1;
    properties.writeEndMark = 0;
    if (LzmaEnc_SetProps(encoder.get(), &properties) != SZ_OK) return std::nullopt;
    Byte encoded[5];
    SizeT encodedSize = sizeof encoded;
    if (LzmaEnc_WriteProperties(encoder.get(), encoded, &encodedSize) != SZ_OK || encodedSize != sizeof encoded)
        return std::nullopt;
    if (LzmaEnc_MemPrepare(encoder.get(), content.data(), content.size(), 0, &gAllocator, &gAllocator) != SZ_OK)
        return std::nullopt;

    Bytes payload;
    std::size_t done = 0;
    int chunks = 0;
    while (done < content.size()) {
        const bool first = done == 0;
        payload.assign(1, first ? kLzmaFirst : 0);
        if (first) {
            // The coder's lc/lp/pb byte; its dictionary follows from the size.
            payload.push_back(encoded[0]);
            payload.resize(payload.size() + 8);
            shared::storeLe64(&payload[2], content.size());
        }
        const std::size_t head = payload.size();
        const std::size_t room = maxChunk - std::size_t(kHeaderSize) - head;
        payload.resize(head + room);
        size_t written = room;
        UInt32 decoded = kMaxBlockOutput;
        if (LzmaEnc_CodeOneMemBlock(encoder.get(), first, payload.data() + head, &written,
                                    static_cast<UInt32>(room), &decoded) != SZ_OK ||
            decoded == 0 || decoded > content.size() - done)
            return std::nullopt;
        payload.resize(head + written);
        done += decoded;
        if (done == content.size()) payload[0] |= kLzmaLast;
        if (++chunks > kMaxChunks) return std::nullopt;
        const Bytes chunk = MakeChunk(payload, static_cast<std::int32_t>(decoded));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace compression::encode
