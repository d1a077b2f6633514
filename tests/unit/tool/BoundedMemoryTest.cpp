// The build tool in bounded memory: files compressed and packed in blocks
// give exactly the bytes of the whole-file routines, and a payload beyond
// the format's limits is refused from the files' sizes alone.
#include "client/compression/Lzma.h"
#include "client/pack/ConfigRecords.h"
#include "client/pack/PackChecks.h"
#include "client/pack/PackWriter.h"
#include "shared/base/Crc32c.h"
#include "shared/platform/host/HostFileSystem.h"
#include "tests/unit/tool/TestPrograms.h"
#include "tests/unit/tool/ToolFolderFixture.h"
#include "tool/PackStream.h"
#include "tool/encode/Encoders.h"
#include "tool/resources/PeResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(random());
    return b;
}

// Text-like bytes that every method shrinks.
Bytes words(std::size_t n) {
    static const std::string kWords[] = {"setup ", "folder ", "file ", "install ", "the ", "of ", "and ", "\r\n"};
    Bytes b;
    std::mt19937 random(7);
    while (b.size() < n) {
        const auto& w = kWords[random() % 8];
        b.insert(b.end(), w.begin(), w.end());
    }
    b.resize(n);
    return b;
}

// The compressed file made from pieces of `piece` bytes; `statedSize` is
// the size the stream is told (lzma codes as it reads only with one).
std::optional<Bytes> compressedInPieces(const std::string& method, const Bytes& content, std::size_t piece,
                                        std::optional<std::uint64_t> statedSize = std::nullopt) {
    Bytes out;
    std::size_t at = 0;
    const compression::encode::StreamEnds ends{
        [&](std::span<std::uint8_t> buffer) {
            const std::size_t n = std::min({buffer.size(), piece, content.size() - at});
            std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
            at += n;
            return n;
        },
        nullptr,
        [&](compression::ByteView bytes) {
            out.insert(out.end(), bytes.begin(), bytes.end());
            return true;
        },
        statedSize};
    if (!compression::encode::CompressStream(method, ends)) return std::nullopt;
    return out;
}

// Every method over contents that end inside a block, fill several blocks
// and (noise with an lz77 stage) need blocks halved, read in pieces that
// never match a block.
TEST(CompressStream, GivesTheWholeFileRoutinesBytesWhateverThePieces) {
    struct Case {
        std::string method;
        Bytes content;
    };
    const Case cases[] = {
        {"zlib", {}},
        {"zlib", noise(1, 1)},
        {"zlib", words(2'500'001)},
        {"zlib", noise(1'000'000, 2)},
        {"huffman", words(1'200'000)},
        {"RLE", words(300'000)},
        {"rle huffman", noise(70'000, 3)},
        {"lz77", noise(200'000, 4)},
        {"lz77 rle huffman", words(300'000)},
        {"lzma", {}},
        {"lzma", noise(1, 5)},
        {"lzma", words(70'000)},
        {"lzma", noise(1'500'000, 6)},
    };
    for (const auto& c : cases)
        for (const std::size_t piece : {std::size_t{7}, std::size_t{65'537}, std::size_t{1} << 20}) {
            SCOPED_TRACE(c.method + ", " + std::to_string(c.content.size()) + " bytes in pieces of " +
                         std::to_string(piece));
            const auto whole = compression::encode::CompressFile(c.method, c.content);
            ASSERT_TRUE(whole);
            // With its size stated and without: lzma then reads as it codes.
            for (const auto stated : {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(c.content.size())}) {
                const auto streamed = compressedInPieces(c.method, c.content, piece, stated);
                ASSERT_TRUE(streamed);
                EXPECT_TRUE(*streamed == *whole);
            }
        }
}

// An lzma file of stated size is coded as it is read: its first chunk goes
// out once the coder's window is read (its dictionary and half as much
// again to read ahead),
// whatever the size (here 1 GB, never held), and a content that is shorter
// or longer than stated fails.
TEST(CompressStream, LzmaOfStatedSizeCodesAsItReads) {
    std::mt19937 random(8);
    std::uint64_t read = 0, readAtFirstChunk = 0;
    const bool coded = compression::encode::EncodeLzmaStream(
        std::uint64_t{1} << 30,
        [&](std::span<std::uint8_t> buffer) {
            for (auto& b : buffer) b = static_cast<std::uint8_t>(random());
            read += buffer.size();
            return buffer.size();
        },
        [&](compression::ByteView) {
            readAtFirstChunk = read;
            return false; // enough: the rest would take minutes
        });
    EXPECT_FALSE(coded);
    EXPECT_GT(readAtFirstChunk, 0u);
    EXPECT_LT(readAtFirstChunk, std::uint64_t{2} * compression::kLzmaMaxDictionary);

    const Bytes some = words(200'000);
    for (const std::uint64_t stated : {std::uint64_t{199'999}, std::uint64_t{200'001}, std::uint64_t{1}})
        EXPECT_FALSE(compressedInPieces("lzma", some, 4096, stated)) << stated;
}

// The image checksum over pieces that split its 16-bit words anywhere, of a
// file of odd length.
TEST(PeChecksumStream, EqualsTheWholeFileChecksumForAnySplit) {
    const std::string program = tooltest::TestProgram("code " + std::string(3001, 'c'));
    Bytes file(program.begin(), program.end());
    const Bytes tail = noise(100'001, 9);
    file.insert(file.end(), tail.begin(), tail.end());
    const auto expected = resources::PeChecksum_Compute(file);
    ASSERT_TRUE(expected);
    const auto field = resources::PeChecksum_Field(file);
    ASSERT_TRUE(field);
    Bytes zeroed = file;
    std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(*field), 4, 0);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4097}, zeroed.size()}) {
        resources::PeChecksumStream sum;
        for (std::size_t at = 0; at < zeroed.size(); at += piece)
            sum.add(std::span(zeroed).subspan(at, std::min(piece, zeroed.size() - at)));
        EXPECT_EQ(sum.result(), *expected) << "pieces of " << piece;
    }
}

struct PackStreamFixture : tooltest::ToolFolderFixture {
    PackStreamFixture() : ToolFolderFixture("pack-stream") {}

    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }
};

// The same records and files through the in-memory writer and the stream,
// with a spool bound far below the pack's size: the same bytes, and nothing
// left beside the output.
TEST_F(PackStreamFixture, GivesThePackWritersBytesAndLeavesNoTemporaryFile) {
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"%userdir%\\a.exe", noise(50'000, 1)}, {"%userdir%\\empty.txt", {}}, {"%userdir%\\sub\\b.dll", words(70'001)}};
    for (const auto checks : {pack::PackChecks::Crc32c, pack::PackChecks::None}) {
        pack::PackWriter whole(checks);
        platform::HostFileSystem host;
        const Bytes prefix = {'M', 'Z', 1, 2, 3};
        Bytes streamed;
        {
            tool::PackStream stream(host, path("Setup.exe"), checks, 1000);
            stream.records().runProgram("%userdir%\\first.exe");
            whole.runProgram("%userdir%\\first.exe");
            for (const auto& file : files) {
                // (Named, not bound: a lambda cannot take a structured binding in clang 14.)
                const auto& target = file.first;
                const auto& data = file.second;
                whole.writeFile(target, data);
                ASSERT_TRUE(stream.writeFile(target, data.size(), shared::crc32c(data),
                                             [&](const tool::BlockSink& take) { return take(data); }))
                    << stream.problem();
                stream.records().pause("1");
                whole.pause("1");
            }
            stream.records().endProgram();
            whole.endProgram();
            EXPECT_EQ(stream.packSize(), whole.sealed().size());
            EXPECT_EQ(stream.longestRecord(), whole.longestRecord());
            EXPECT_EQ(namesInFolder().size(), 1u) << "the spool went to its file";
            ASSERT_TRUE(stream.finish(prefix, [&](tool::ByteSpan b) {
                streamed.insert(streamed.end(), b.begin(), b.end());
                return true;
            })) << stream.problem();
        }
        Bytes expected = prefix;
        const Bytes sealed = whole.sealed();
        expected.insert(expected.end(), sealed.begin(), sealed.end());
        EXPECT_TRUE(streamed == expected);
        EXPECT_TRUE(namesInFolder().empty());
    }
}

// Data that do not come as their records state are refused: the record
// would lie about them.
TEST_F(PackStreamFixture, DataOtherThanStatedAreRefused) {
    platform::HostFileSystem host;
    const Bytes data = words(5000);
    struct Case {
        const char* what;
        std::uint64_t size;
        std::uint32_t crc;
        Bytes given;
    };
    const Case cases[] = {{"shorter", data.size() + 1, shared::crc32c(data), data},
                          {"longer", data.size() - 1, shared::crc32c(data), data},
                          {"other bytes", data.size(), shared::crc32c(data) ^ 1, data}};
    for (const auto& c : cases) {
        tool::PackStream stream(host, path("Setup.exe"), pack::PackChecks::Crc32c, 100);
        EXPECT_FALSE(stream.writeFile("%userdir%\\x", c.size, c.crc,
                                      [&](const tool::BlockSink& take) { return take(c.given); }))
            << c.what;
        EXPECT_FALSE(stream.problem().empty()) << c.what;
    }
    EXPECT_TRUE(namesInFolder().empty());
}

struct LimitsFixture : tooltest::ToolFolderFixture {
    LimitsFixture() : ToolFolderFixture("build-limits") {}

    void SetUp() override {
        ToolFolderFixture::SetUp();
        write("program.exe", tooltest::TestProgram("setup program " + pack::ConfigRecords_Embedded()));
        write("Uninstall.exe", tooltest::TestProgram("uninstaller"));
    }
    // A file of `size` bytes that occupies no disk: only its size is known
    // without reading it.
    void sparse(const std::string& name, std::uint64_t size) {
        write(name, "");
        fs::resize_file(dir / name, size);
    }
    int build(const std::string& files) {
        write("setup.toml", "[application]\nname = \"Big\"\n" + files);
        return run({"build", path("setup.toml"), "-o", path("Setup.exe"), "--setup-program", path("program.exe"),
                    "--uninstaller", path("Uninstall.exe")});
    }
    static std::string entry(const std::string& source, const std::string& method) {
        return "[[files]]\nsource = \"" + source + "\"\ntarget = '%userdir%\\" + source + "'\ncompression = \"" +
               method + "\"\n";
    }
};

// Each limit of the layout, met by files whose content is never read (a
// read would take seconds over gigabytes): refused with the file's name and
// the limit, nothing written.
TEST_F(LimitsFixture, APayloadBeyondTheFormatsLimitsIsRefusedFromItsSizes) {
    struct Case {
        std::string files;
        std::vector<std::string> said;
    };
    sparse("huge.bin", std::uint64_t{1} << 31);                  // 2 GiB: one byte beyond
    sparse("coded.bin", std::uint64_t{32767} * 65536 + 1);        // beyond an lz77 file's chunks
    sparse("half1.bin", std::uint64_t{1100} * 1000 * 1000);
    sparse("half2.bin", std::uint64_t{1100} * 1000 * 1000);
    write("small.txt", "small");
    const Case cases[] = {
        {entry("small.txt", "zlib") + entry("huge.bin", "zlib"),
         {"huge.bin' is 2,147,483,648 bytes", "at most 2,147,483,647 bytes"}},
        {entry("huge.bin", "none"), {"huge.bin' is 2,147,483,648 bytes"}},
        {entry("coded.bin", "lz77 rle huffman"), {"coded.bin' is 2,147,418,113 bytes", "at most 2,147,418,112"}},
        {"[setup]\nrequired_size = 1000\n" + entry("half1.bin", "none") + entry("half2.bin", "none"),
         {"stored without compression take 2,200,000,000 bytes", "at most 2,147,483,647"}},
        {entry("half1.bin", "zlib") + entry("half2.bin", "zlib"), {"the files need more than 2147483647 bytes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        EXPECT_EQ(build(c.files), tool::kExitFailure);
        for (const auto& s : c.said) EXPECT_NE(err.str().find(s), std::string::npos) << err.str();
        EXPECT_FALSE(fs::exists(dir / "Setup.exe"));
    }
}

// Files larger than the spools' memory, through build and extract (whose
// pack check covers every byte): the stored file back whole, no temporary
// file left.
TEST_F(LimitsFixture, AFileLargerThanTheMemoryBoundComesBackWhole) {
    const Bytes big = noise(tool::kSpoolMemory + 12345, 5);
    write("big.bin", std::string(big.begin(), big.end()));
    // Noise does not shrink: its compressed form outgrows the memory too.
    const Bytes coded = noise(tool::kSpoolMemory + 777, 6);
    write("coded.bin", std::string(coded.begin(), coded.end()));
    ASSERT_EQ(build(entry("big.bin", "none") + entry("coded.bin", "zlib")), tool::kExitOk) << err.str();
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".spool"), std::string::npos) << e.path();
    ASSERT_EQ(run({"extract", path("Setup.exe"), path("out")}), tool::kExitOk) << err.str() << out.str();
    fs::path found;
    for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
        if (e.path().filename() == "big.bin") found = e.path();
    ASSERT_FALSE(found.empty()) << out.str();
    EXPECT_TRUE(read(found) == std::string(big.begin(), big.end()));
}

} // namespace
