// The whole-file routine on the in-memory machine: dispatch by method name,
// chunk loop, temporary file, replacement as a whole, messages.
#include "Fixtures.h"

#include "client/compression/Compression.h"
#include "tool/encode/Encoders.h"
#include "client/compression/strcodec/StrCodec.h"
#include "tests/fakes/FakeCodecLibrary.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

using namespace fixtures;
using compression::Bytes;

namespace {

// Every test decompresses this one path in place; the fixture creates C:\APP first so that the
// file can be added there.
constexpr const char* kFile = "C:\\APP\\data.bin";

// Members are constructed in declaration order, so the memory machine, the generator and the fake
// library all exist before the decompressor that is built from them. WithCodecLibrary fills in the
// library's functions after construction, and the decompressor sees them because it holds the
// library by address.
struct DecompressFile : ::testing::Test {
    fakes::MemoryMachine m;
    compression::RandomGenerator random;
    fakes::FakeCodecLibrary library;
    compression::Decompressor decompressor{m.machine(), random, &library};

    DecompressFile() { m.files.addDirectory("C:\\APP"); }

    // Keep-temporary is false here, and the temporary name the call writes back is thrown away.
    // Only the call's result is returned.
    bool run(const std::string& path = kFile) {
        std::string temp;
        return decompressor.GFCompression_DecompressFile(path, false, temp);
    }
    // A path ending in .TMP counts as a temporary file left behind. The suffix is matched in
    // capitals, the form in which allPaths is compared in the work-folder test.
    std::vector<std::string> tmpFiles() {
        std::vector<std::string> found;
        for (const auto& p : m.files.allPaths())
            if (p.size() > 4 && p.substr(p.size() - 4) == ".TMP") found.push_back(p);
        return found;
    }
    // A missing file reads as empty bytes, so a test expecting the file unchanged still fails
    // visibly if the file is gone.
    Bytes bytes(const std::string& path = kFile) { return m.files.fileBytes(path).value_or(Bytes{}); }
    // A one-chunk rle file whose block is the literal text.
    static Bytes RleFile(const std::string& method, const std::string& text) {
        // The file is the 25-byte start followed by one 32-byte chunk header. The block is the
        // declared text length, a zero byte, then the text; for "decoded" that is 4 + 1 + 7 = 12
        // payload bytes.
        return Concat({FileStart(method), Chunk(Concat({Int32(static_cast<std::int32_t>(text.size())), Bytes{0}, Text(text)}))});
    }
};

// Each of these contents must come back unchanged, with success, no temporary file and no message
// shown.
TEST_F(DecompressFile, FilesWithoutAMethodNameAreLeftAlone) {
    // The name "huffman" is followed by 13 blanks that fill the 20-byte field, so there are blanks
    // where NUL padding would be and no method is matched.
    const std::vector<Bytes> contents = {
        {}, Text("short"), Text("[Install]\r\nplain text script that is long enough to have a header\r\n"),
        Concat({Text("huffman"), Bytes(13, ' '), Bytes(40, 0)}), // blank padded: no method
        Concat({Text("MZ"), Bytes(300, 0x90)}),
    };
    for (const Bytes& content : contents) {
        m.files.addFile(kFile, content);
        EXPECT_TRUE(run());
        EXPECT_EQ(bytes(), content);
        EXPECT_TRUE(tmpFiles().empty());
    }
    EXPECT_TRUE(m.messages.shown.empty());
}

TEST_F(DecompressFile, MethodNameIsMatchedWithoutRegardToCase) {
    m.files.addFile(kFile, RleFile("RLE", "decoded"));
    EXPECT_TRUE(run());
    EXPECT_EQ(bytes(), Text("decoded"));
    EXPECT_TRUE(tmpFiles().empty());
}

// Bytes 3 to 19 become 'z', so the 20-byte field holds no NUL and reads as one 20-character name,
// which is no method; the file stays as it was.
TEST_F(DecompressFile, TwentyByteNameWithoutNulIsTheWholeField) {
    Bytes file = RleFile("rle", "x");
    for (int i = 3; i < 20; ++i) file[i] = 'z'; // "rlezzz...": no method
    m.files.addFile(kFile, file);
    EXPECT_TRUE(run());
    EXPECT_EQ(bytes(), file);
}

// Only the 25-byte start is present, so there are zero chunks. The call succeeds and leaves an
// empty file.
TEST_F(DecompressFile, KnownMethodWithNoChunksGivesAnEmptyFile) {
    m.files.addFile(kFile, FileStart("zlib"));
    EXPECT_TRUE(run());
    EXPECT_EQ(bytes(), Bytes{});
}

// The second chunk declares 7 decoded bytes but carries only the 6 of "second", and the expected
// output ends with one zero byte after them.
TEST_F(DecompressFile, ChunkOutputsAreAppendedInFileOrder) {
    m.files.addFile(kFile, Concat({RleFile("rle", "first,"), Chunk(Concat({Int32(7), Bytes{0}, Text("second")}))}));
    EXPECT_TRUE(run());
    EXPECT_EQ(bytes(), Concat({Text("first,second"), Bytes{0}}));
}

// A missing file, a directory path and an empty path each give exactly one Exclamation/OK message
// naming the path.
TEST_F(DecompressFile, MissingFileOrDirectoryPathShowsNotFound) {
    for (const std::string& path : {std::string("C:\\APP\\none.bin"), std::string("C:\\APP\\"), std::string()}) {
        m.messages.shown.clear();
        EXPECT_FALSE(run(path));
        ASSERT_EQ(m.messages.shown.size(), 1u);
        EXPECT_EQ(m.messages.shown[0].text, "internal error in GFCompression_DecompressFile(): file " + path + " not found !");
        EXPECT_EQ(m.messages.shown[0].icon, platform::MessageIcon::Exclamation);
        EXPECT_EQ(m.messages.shown[0].buttons, platform::MessageButtons::Ok);
    }
    EXPECT_TRUE(tmpFiles().empty());
}

// A 31-byte tail is shorter than a 32-byte chunk header and fails without a message. A 40-byte
// tail is read as a header and fails with one message.
TEST_F(DecompressFile, TrailingBytesFailAndKeepTheFile) {
    struct Case {
        Bytes tail;
        std::size_t messages;
    };
    for (const Case& c : {Case{Text("31 bytes of trailing garbage..."), 0}, Case{Bytes(40, 'G'), 1}}) {
        m.messages.shown.clear();
        const Bytes file = Concat({RleFile("rle", "ok"), c.tail});
        m.files.addFile(kFile, file);
        EXPECT_FALSE(run());
        EXPECT_EQ(bytes(), file);
        EXPECT_TRUE(tmpFiles().empty());
        EXPECT_EQ(m.messages.shown.size(), c.messages);
    }
    // Only the 40-byte case leaves a message, because the list is cleared each round. It quotes
    // the 20-byte header-string field, here 20 'G'.
    EXPECT_EQ(m.messages.shown[0].text,
              "internal error in GFCompressionHeader_Read(): wrong compression header string:\n'" +
                  std::string(20, 'G') + "' !");
}

// The second chunk declares 1 decoded byte but carries "too long". The first chunk's good output
// is discarded too, and the original stays.
TEST_F(DecompressFile, FailureInALaterChunkDiscardsEverything) {
    const Bytes file = Concat({RleFile("rle", "good"), Chunk(Concat({Int32(1), Bytes{0}, Text("too long")}))});
    m.files.addFile(kFile, file);
    EXPECT_FALSE(run());
    EXPECT_EQ(bytes(), file);
    EXPECT_TRUE(tmpFiles().empty());
}

TEST_F(DecompressFile, AFileThatCannotBeReplacedStaysAndTheCallFails) {
    const Bytes file = RleFile("rle", "new");
    for (const bool readOnly : {false, true}) {
        m.messages.shown.clear();
        m.files.addFile(kFile, file, {.readOnly = readOnly});
        // A lock is applied only in the writable case, so each round has a single reason the
        // replacement fails.
        if (!readOnly) m.files.lockFile(kFile);
        EXPECT_FALSE(run()) << readOnly;
        m.files.unlockFile(kFile);
        EXPECT_EQ(bytes(), file);
        ASSERT_EQ(m.messages.shown.size(), 1u);
        EXPECT_EQ(m.messages.shown[0].text, "internal error in GFCompression_DecompressFile(): FileCopy() failed !");
        EXPECT_TRUE(tmpFiles().empty());
    }
}

TEST_F(DecompressFile, AFullDiskNeverLeavesTheFileCutShort) {
    // Room for the decoded bytes once but not twice: copying them over the
    // original would cut it; putting the written file in its place cannot.
    const std::string text(5000, 'z');
    const Bytes file = RleFile("rle", text);
    const struct {
        std::uint64_t space;
        bool decoded;
    } cases[] = {{0, false}, {2500, false}, {4999, false}, {5000, true}, {7500, true}};
    for (const auto& c : cases) {
        m.files.addFile(kFile, file);
        m.files.setFreeSpace(c.space);
        EXPECT_EQ(run(), c.decoded) << c.space;
        // The limit set for this round is cleared before the file is read back.
        m.files.setFreeSpace(std::nullopt);
        EXPECT_EQ(bytes(), c.decoded ? Text(text) : file) << c.space;
        EXPECT_TRUE(tmpFiles().empty()) << c.space;
    }
}

// With keep-temporary set, the original is untouched and the decoded bytes stay in the temporary
// file whose name is returned.
TEST_F(DecompressFile, KeepTemporaryLeavesBothFiles) {
    const Bytes file = RleFile("rle", "kept");
    m.files.addFile(kFile, file);
    std::string temp;
    ASSERT_TRUE(decompressor.GFCompression_DecompressFile(kFile, true, temp));
    EXPECT_EQ(bytes(), file);
    EXPECT_EQ(bytes(temp), Text("kept"));
    compression::RandomGenerator fresh;
    // A fresh generator draws the same first value, so it reproduces the name of the temporary
    // file.
    EXPECT_EQ(temp, "C:\\APP\\" + compression::TempFileDigits(fresh.next()) + ".tmp");
}

// The name the first draw would give is taken in advance. Decompression must move on to another
// name and leave that file's content alone.
TEST_F(DecompressFile, TemporaryNameSkipsExistingFilesAndTheirContentSurvives) {
    compression::RandomGenerator copy;
    const std::string taken = "C:\\APP\\" + compression::TempFileDigits(copy.next()) + ".tmp";
    m.files.addFile(taken, "someone else's");
    m.files.addFile(kFile, RleFile("rle", "x"));
    EXPECT_TRUE(run());
    EXPECT_EQ(m.files.fileText(taken), "someone else's");
}

// Only 32767 chunks are decoded; a 'b' in the output would show that the 32,768th chunk had been
// read.
TEST_F(DecompressFile, StopsAfter32767Chunks) {
    Bytes file = FileStart("rle");
    const Bytes chunk = Chunk(Concat({Int32(1), Bytes{0}, Text("a")}));
    for (int i = 0; i < 32768; ++i) file.insert(file.end(), chunk.begin(), chunk.end());
    // The last byte of the file is the text byte of the last chunk.
    file.back() = 'b'; // the 32,768th chunk is never decoded
    m.files.addFile(kFile, file);
    EXPECT_TRUE(run());
    EXPECT_EQ(bytes(), Bytes(32767, 'a'));
}

// "huffman rle" has the same 11 characters as "rle huffman", so overwriting the name keeps the NUL
// padding after it.
TEST_F(DecompressFile, HuffmanRleAndRleHuffmanAreTheSameChain) {
    const Bytes text = Text("aaaaaaaaaaaaaaaaaaaabbbbbbbbbbbbbbbbbbbbbcccccccc and some more text");
    auto rleHuffman = compression::encode::CompressFile("rle huffman", text);
    ASSERT_TRUE(rleHuffman);
    Bytes huffmanRle = *rleHuffman;
    const std::string name = "huffman rle";
    std::copy(name.begin(), name.end(), huffmanRle.begin());
    for (const Bytes& file : {*rleHuffman, huffmanRle}) {
        m.files.addFile(kFile, file);
        EXPECT_TRUE(run());
        EXPECT_EQ(bytes(), text);
    }
}

// ---------------------------------------------------------------- codec library

struct WithCodecLibrary : DecompressFile {
    // The fake library's functions are the program's own string decoders, so output with and
    // without the library should match byte for byte.
    WithCodecLibrary() {
        library.huffman = compression::strcodec::HuffmanDecompressString;
        library.rle = compression::strcodec::RLEDecompressString;
        library.fetch = compression::strcodec::GetCompressionByteString;
    }
    // Only the presence of the file in the shell's system directory matters here; its content is
    // ignored.
    void install() { m.files.addFile(m.shell.systemDir + "\\strcodec.dll", "library"); }
};

TEST_F(WithCodecLibrary, UsedOnlyWhenPresentInTheSystemDirectory) {
    const Bytes text = Text("library or not, the same bytes come out: zzzzzzzzzzzzzzzzzzzzzzzz");
    const Bytes file = *compression::encode::CompressFile("rle huffman", text);
    m.files.addFile(kFile, file);
    EXPECT_TRUE(run());
    EXPECT_EQ(bytes(), text);
    EXPECT_TRUE(library.calls.empty());
    m.files.addFile("C:\\APP\\strcodec.dll", "planted beside the program"); // not the system directory
    m.files.addFile(kFile, file);
    EXPECT_TRUE(run());
    EXPECT_TRUE(library.calls.empty());

    install();
    m.files.addFile(kFile, file);
    EXPECT_TRUE(run());
    EXPECT_EQ(bytes(), text);
    // The fake records each function it is asked for, and they must be asked for in this order.
    EXPECT_EQ(library.calls, (std::vector<std::string>{"Huffman_DecompressString", "RLE_DecompressString",
                                                       "GetCompressionByteString"}));
}

TEST_F(WithCodecLibrary, SameBytesWithAndWithoutForEveryLibraryMethod) {
    std::string text;
    // The text cycles through eight byte values, including zero and 0xFF, and every 97th byte is
    // one higher, to break up the runs.
    for (int i = 0; i < 3000; ++i) text += static_cast<char>("aab\0cd\xFF\xFE"[i % 8] + (i % 97 == 0));
    for (const char* method : {"huffman", "rle", "rle huffman", "lz77 rle huffman"}) {
        const Bytes file = *compression::encode::CompressFile(method, Text(text));
        for (bool present : {false, true}) {
            if (present) install();
            m.files.addFile(kFile, file);
            EXPECT_TRUE(run()) << method;
            EXPECT_EQ(bytes(), Text(text)) << method << " library " << present;
        }
        // The library is removed so that the next method starts again without it.
        m.files.deleteFile(m.shell.systemDir + "\\strcodec.dll");
    }
}

TEST_F(WithCodecLibrary, UnloadableOrIncompleteLibraryTakesTheErrorPath) {
    install();
    const Bytes file = *compression::encode::CompressFile("rle huffman", Text("some text, some text"));
    for (const char* missing : {"", "Huffman_DecompressString", "RLE_DecompressString", "GetCompressionByteString"}) {
        // Only the first case, which names no function, makes the library fail to load. In the
        // other cases it loads without the named function, and every case must fail with no
        // message.
        library.loadable = *missing != 0;
        library.missing = {missing};
        m.files.addFile(kFile, file);
        EXPECT_FALSE(run()) << missing;
        EXPECT_EQ(bytes(), file);
        EXPECT_TRUE(tmpFiles().empty());
    }
    EXPECT_TRUE(m.messages.shown.empty());
}

TEST_F(WithCodecLibrary, RleLibraryThatDecodesNothingFails) {
    install();
    // An rle function that reports zero decoded bytes on every call must make the whole call fail
    // and leave the file unchanged.
    library.rle = [](std::int32_t, const std::uint8_t*) { return 0; };
    const Bytes file = RleFile("rle", "abc");
    m.files.addFile(kFile, file);
    EXPECT_FALSE(run());
    EXPECT_EQ(bytes(), file);
}

} // namespace
