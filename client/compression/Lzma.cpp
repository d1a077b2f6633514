#include "client/compression/Lzma.h"

#include "client/compression/LzmaDecoder.h"
#include "shared/base/LittleEndian.h"

#include <algorithm>
#include <new>

namespace compression {

namespace {

// The coder's probabilities come from the programs' own allocator.
void* Allocate(void*, size_t size) { return ::operator new(size); }
void Release(void*, void* address) { ::operator delete(address); }
ISzAlloc gAllocator = {Allocate, Release};

} // namespace

struct LzmaStage::Decoder {
    CLzmaDec state;
    std::unique_ptr<std::uint8_t[]> dictionary;
    std::size_t capacity = 0;

    Decoder() { LzmaDec_Construct(&state); }
    ~Decoder() { LzmaDec_FreeProbs(&state, &gAllocator); }
};

LzmaStage::LzmaStage(HeaderMessageSink sink) : sink_(std::move(sink)), decoder_(std::make_unique<Decoder>()) {}

LzmaStage::~LzmaStage() = default;

void LzmaStage::BeginFile() { open_ = false; }

bool LzmaStage::EndFile() {
    const bool ended = !open_;
    open_ = false;
    return ended;
}

bool LzmaStage::DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) {
    std::int32_t headerSize = 0;
    ReadInt32(data, 20, headerSize);
    const bool wasOpen = open_;
    // Whatever fails leaves no stream to continue.
    open_ = false;
    GFCompressionHeader header;
    if (!TakeChunkPayload(data, header, consumed, sink_)) return false;
    // The one field other stages never read: here it must be what it says.
    if (headerSize != kHeaderSize || data.empty() || header.UncompressedSize <= 0) return false;
    const std::uint8_t flags = data[0];
    if (flags & ~(kLzmaFirst | kLzmaLast)) return false;
    std::size_t at = 1;
    CLzmaDec& state = decoder_->state;
    if (flags & kLzmaFirst) {
        // A stream begins only where none is open.
        if (wasOpen) return false;
        if (data.size() < at + kLzmaStreamHead) return false;
        streamSize_ = shared::loadLe64(&data[at + 1]);
        decoded_ = 0;
        const std::uint32_t dictionary = LzmaDictionarySize(streamSize_);
        std::uint8_t properties[5] = {data[at]};
        shared::storeLe32(properties + 1, dictionary);
        CLzmaProps decoded;
        if (LzmaProps_Decode(&decoded, properties, sizeof properties) != SZ_OK ||
            decoded.lc + decoded.lp > kLzmaMaxLiteralBits)
            return false;
        if (LzmaDec_AllocateProbs(&state, properties, sizeof properties, &gAllocator) != SZ_OK) return false;
        // The whole dictionary, so that every distance the coder accepts
        // lies inside it; kept for the next stream that fits it.
        if (decoder_->capacity < dictionary) {
            decoder_->dictionary.reset();
            decoder_->dictionary.reset(new std::uint8_t[dictionary]);
            decoder_->capacity = dictionary;
        }
        state.dic = decoder_->dictionary.get();
        state.dicBufSize = dictionary;
        LzmaDec_Init(&state);
        at += kLzmaStreamHead;
    } else {
        if (!wasOpen) return false;
        // Dictionary and state carry on; the range coder starts afresh.
        LzmaDec_InitDicAndState(&state, 0, 0);
    }
    const bool last = flags & kLzmaLast;
    const auto size = static_cast<std::uint64_t>(header.UncompressedSize);
    // The blocks add up to the stream's size, the last one exactly.
    if (size > streamSize_ - decoded_ || last != (size == streamSize_ - decoded_)) return false;
    if (!decodeBlock(ByteView(data).subspan(at), header.UncompressedSize, out)) return false;
    decoded_ += size;
    open_ = !last;
    return true;
}

bool LzmaStage::decodeBlock(ByteView block, std::int64_t size, ByteSink& out) {
    CLzmaDec& state = decoder_->state;
    const std::uint8_t* src = block.data();
    std::size_t left = block.size();
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    while (size > 0) {
        if (state.dicPos == state.dicBufSize) state.dicPos = 0;
        const std::size_t from = state.dicPos;
        const std::size_t room = state.dicBufSize - from;
        const bool ends = std::int64_t(room) >= size;
        const std::size_t limit = from + (ends ? std::size_t(size) : room);
        SizeT taken = left;
        if (LzmaDec_DecodeToDic(&state, limit, src, &taken, ends ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status) !=
            SZ_OK)
            return false;
        const std::size_t produced = state.dicPos - from;
        src += taken;
        left -= taken;
        size -= std::int64_t(produced);
        // An end mark has no place inside a block; input that runs out
        // before the block's size is a cut.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || (produced == 0 && taken == 0)) return false;
        if (produced && !out.put(ByteView(state.dic + from, produced))) return false;
    }
    // The block's coder is flushed exactly at its end: nothing may follow.
    return left == 0 && status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK;
}

} // namespace compression
