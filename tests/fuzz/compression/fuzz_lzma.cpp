// The lzma stage over the chunks of one file, as the whole-file routine
// hands them in: the stream's state carries from chunk to chunk. A chunk
// that decodes gives exactly its UncompressedSize and never more than its
// read window holds; a file whose stream did not end is refused at its end.
#include "client/compression/Lzma.h"

namespace {

class CountingSink final : public compression::ByteSink {
public:
    bool put(compression::ByteView bytes) override {
        count += bytes.size();
        return true;
    }
    std::uint64_t count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static compression::LzmaStage stage;
    stage.BeginFile();
    std::size_t at = 0;
    bool ok = true;
    for (int chunks = 0; ok && at < size && chunks < 64; ++chunks) {
        const std::size_t window = std::min<std::size_t>(compression::kWindowSize, size - at);
        compression::Bytes buffer(data + at, data + at + window);
        std::int32_t declared = 0;
        compression::ReadInt32(buffer, 28, declared);
        std::int32_t consumed = 0;
        CountingSink out;
        ok = stage.DecodeTo(buffer, consumed, out);
        if (ok && (consumed < 32 || static_cast<std::size_t>(consumed) > window)) __builtin_trap();
        if (ok && out.count != static_cast<std::uint64_t>(declared)) __builtin_trap();
        at += ok ? static_cast<std::size_t>(consumed) : 0;
    }
    stage.EndFile();
    return 0;
}
