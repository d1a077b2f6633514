// Decoding while writing against the whole-file routine: for every file
// (sound, damaged, cut, with trailing bytes, beyond the chunk limit, chunks
// at and beyond a read window's length) and any
// way of handing its bytes in, the written file holds what decompressing
// the whole file in place gives, and fails exactly where that fails.
#include "Fixtures.h"

#include "client/compression/DecodingFile.h"
#include "tests/fakes/MemoryMachine.h"
#include "tool/encode/Encoders.h"

#include <gtest/gtest.h>

#include <random>

using namespace fixtures;
using compression::Bytes;
using compression::DecodingFile;

namespace {

constexpr const char* kWhole = "C:\\APP\\whole.bin";
constexpr const char* kStreamed = "C:\\APP\\streamed.bin";



Bytes Compressed(const char* method, const Bytes& content) {
    return compression::encode::CompressFile(method, content).value_or(Bytes{});
}

Bytes RleChunk(const std::string& text) {
    return Chunk(Concat({Int32(static_cast<std::int32_t>(text.size())), Bytes{0}, Text(text)}));
}

struct Outcome {
    bool ok = false;
    Bytes bytes;
    std::size_t messages = 0;
};

struct Streamed : ::testing::Test {
    fakes::MemoryMachine m;
    compression::RandomGenerator random;
    compression::Decompressor decompressor{m.machine(), random, nullptr};

    Streamed() { m.files.addDirectory("C:\\APP"); }

    // The whole-file routine on the file in place.
    Outcome inPlace(const Bytes& file) {
        m.messages.shown.clear();
        m.files.addFile(kWhole, file);
        std::string temp;
        Outcome o;
        o.ok = decompressor.GFCompression_DecompressFile(kWhole, false, temp);
        o.bytes = m.files.fileBytes(kWhole).value_or(Bytes{});
        o.messages = m.messages.shown.size();
        return o;
    }

    // The file's bytes handed in pieces of `piece` bytes.
    Outcome streamed(const Bytes& file, std::size_t piece, bool decode, DecodingFile::Form* form = nullptr) {
        m.messages.shown.clear();
        DecodingFile out(decompressor, m.files.openWrite(kStreamed), decode, form);
        Outcome o;
        o.ok = true;
        for (std::size_t at = 0; at < file.size() && o.ok; at += piece)
            o.ok = out.write(compression::ByteView(file).subspan(at, std::min(piece, file.size() - at)));
        o.ok = out.close() && o.ok;
        o.bytes = m.files.fileBytes(kStreamed).value_or(Bytes{});
        o.messages = m.messages.shown.size();
        return o;
    }
};

TEST_F(Streamed, GivesWhatDecompressingTheWholeFileGives) {
    const Bytes text = Words(1100000);
    Bytes manyChunks = FileStart("rle");
    for (int i = 0; i < 32768; ++i) {
        const Bytes c = RleChunk(i == 32767 ? "b" : "a");  // the 32,768th is never decoded
        manyChunks.insert(manyChunks.end(), c.begin(), c.end());
    }
    Bytes cut = Compressed("zlib", text);
    cut.resize(cut.size() - 1000);
    Bytes damaged = Compressed("zlib", Noise(300000));
    damaged[5000] ^= 0x55;
    // One lzma stream over many chunks, whole, cut where a chunk ends, and
    // damaged in a later chunk.
    Bytes lzmaChunks = FileStart("lzma");
    const auto chunks = compression::encode::EncodeLzmaChunks(Words(200000), 12000);
    ASSERT_TRUE(chunks);
    lzmaChunks.insert(lzmaChunks.end(), chunks->begin(), chunks->end());
    std::int32_t firstChunk = 0;
    compression::ReadInt32(lzmaChunks, 25 + 24, firstChunk);
    const Bytes lzmaCut(lzmaChunks.begin(), lzmaChunks.begin() + 25 + 32 + firstChunk);
    Bytes lzmaDamaged = lzmaChunks;
    lzmaDamaged[lzmaDamaged.size() - 100] ^= 0x10;
    // Chunks whose declared length just fits a read window, or does not.
    const std::size_t fillsWindow = std::size_t(compression::kWindowSize) - 32 - 5;
    const Bytes wordsOfWindow = Words(fillsWindow + 1);
    const Bytes windowChunk = RleChunk(std::string(wordsOfWindow.begin(), wordsOfWindow.end() - 1));
    const Bytes beyondWindowChunk = RleChunk(std::string(wordsOfWindow.begin(), wordsOfWindow.end()));
    auto declaring = [](std::int32_t declared) {
        return Concat({Text("GFCOMPRESSIONHEADER "), Int32(32), Int32(declared), Int32(0)});
    };
    Bytes upper = Compressed("zlib", text);
    std::copy_n("ZLIB", 4, upper.begin());

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"zlib, several chunks", Compressed("zlib", text)},
        {"zlib, noise", Compressed("zlib", Noise(1500000))},
        {"huffman", Compressed("huffman", text)},
        {"rle", Compressed("rle", text)},
        {"rle huffman", Compressed("rle huffman", text)},
        {"huffman rle", Compressed("huffman rle", Words(20000))},
        {"method name in capitals", upper},
        {"no chunks", FileStart("zlib")},
        {"shorter than the method field", Text("zlib")},
        {"not compressed", Words(300000)},
        {"empty", Bytes{}},
        {"31 trailing bytes", Concat({FileStart("rle"), RleChunk("ok"), Text("31 bytes of trailing garbage...")})},
        {"40 trailing bytes", Concat({FileStart("rle"), RleChunk("ok"), Bytes(40, 'G')})},
        {"a later chunk too long", Concat({FileStart("rle"), RleChunk("good"), Chunk(Concat({Int32(1), Bytes{0}, Text("too long")}))})},
        {"cut short", cut},
        {"lzma", Compressed("lzma", text)},
        {"lzma, noise", Compressed("lzma", Noise(1500000))},
        {"lzma, a stream over many chunks", lzmaChunks},
        {"lzma, cut where a chunk ends", lzmaCut},
        {"lzma, damaged in its last chunk", lzmaDamaged},
        {"damaged stream", damaged},
        {"32,768 chunks", manyChunks},
        {"a chunk that fills a window", Concat({FileStart("rle"), RleChunk("ab"), windowChunk, RleChunk("cd")})},
        {"a chunk a byte beyond a window", Concat({FileStart("rle"), RleChunk("ab"), beyondWindowChunk})},
        {"a chunk declaring more than a window", Concat({FileStart("rle"), RleChunk("ab"), declaring(2000000), Noise(1100000)})},
        {"a chunk declaring a negative length", Concat({FileStart("rle"), RleChunk("ab"), declaring(-5), Noise(40)})},
        {"a header cut short", Concat({FileStart("rle"), RleChunk("ab"), Text("GFCOMPRESSIONHEADER "), Int32(32)})},
    };
    for (const Case& c : cases) {
        const Outcome want = inPlace(c.file);
        // Pieces smaller than a chunk's header, than a chunk, and larger
        // than several (chunks then lie whole in a piece, or across two).
        for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(128000), std::size_t(300001),
                                  std::size_t(1) << 20, c.file.size() + 1}) {
            if (piece < 1000 && c.file.size() > 200000) continue;  // slow, and shown by the small files
            const Outcome got = streamed(c.file, piece, true);
            EXPECT_EQ(got.ok, want.ok) << c.name << ", pieces of " << piece;
            EXPECT_EQ(got.messages, want.messages) << c.name << ", pieces of " << piece;
            if (want.ok) EXPECT_TRUE(got.bytes == want.bytes) << c.name << ", pieces of " << piece;
        }
    }
}

TEST_F(Streamed, WritesAsItComesWhatIsNotToBeDecodedHere) {
    struct Case {
        const char* name;
        Bytes file;
        bool decode;
        DecodingFile::Form form;
    };
    const Bytes text = Words(50000);
    const Case cases[] = {
        {"plain", text, true, DecodingFile::Form::Plain},
        {"zlib, decoding", Compressed("zlib", text), true, DecodingFile::Form::Decoded},
        {"zlib, not decoding", Compressed("zlib", text), false, DecodingFile::Form::Kept},
        // The lz77 stage keeps state from one file to the next.
        {"lz77", Compressed("lz77", text), true, DecodingFile::Form::Kept},
        {"lz77 rle huffman", Compressed("lz77 rle huffman", text), true, DecodingFile::Form::Kept},
    };
    for (const Case& c : cases) {
        DecodingFile::Form form = DecodingFile::Form::Plain;
        const Outcome got = streamed(c.file, 4096, c.decode, &form);
        EXPECT_TRUE(got.ok) << c.name;
        EXPECT_EQ(form, c.form) << c.name;
        EXPECT_TRUE(got.bytes == (c.form == DecodingFile::Form::Decoded ? text : c.file)) << c.name;
    }
}

} // namespace
