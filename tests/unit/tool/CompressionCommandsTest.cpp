// setupmaker compress / decompress on real files of the build machine.
#include "client/compression/TempFiles.h"
#include "tests/unit/tool/ToolFolderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;

struct ToolCommands : tooltest::ToolFolderFixture {
    ToolCommands() : ToolFolderFixture("compression-tool") {}

    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ToolCommands, EveryMethodCompressesAndDecompressesInPlace) {
    std::string content;
    for (int i = 0; i < 20000; ++i) content += "line " + std::to_string(i % 37) + " of the script\r\n";
    write("plain.txt", content);
    for (const char* method : {"huffman", "rle", "rle huffman", "huffman rle", "lz77", "lz77 rle huffman", "zlib"}) {
        ASSERT_EQ(run({"compress", method, path("plain.txt"), path("packed.dat")}), tool::kExitOk) << err.str();
        EXPECT_EQ(read(path("packed.dat")).substr(0, std::string(method).size()), method);
        ASSERT_EQ(run({"decompress", path("packed.dat")}), tool::kExitOk) << err.str();
        EXPECT_EQ(read(path("packed.dat")), content) << method;
        EXPECT_EQ(files(), (std::vector<std::string>{"packed.dat", "plain.txt"})); // no temporary file left
    }
}

TEST_F(ToolCommands, UncompressedFilesAreLeftAndBadInputIsRefused) {
    write("plain.txt", "not compressed");
    EXPECT_EQ(run({"decompress", path("plain.txt")}), tool::kExitOk);
    EXPECT_EQ(read(path("plain.txt")), "not compressed");
    EXPECT_NE(out.str().find("not compressed; left unchanged"), std::string::npos);

    EXPECT_EQ(run({"compress", "deflate", path("plain.txt"), path("x")}), tool::kExitUsage);
    EXPECT_EQ(run({"compress", "zlib", path("missing"), path("x")}), tool::kExitFailure);

    const std::string broken = std::string("rle") + std::string(22, '\0') + "GFCOMPRESSIONHEADER " + std::string(20, 'x');
    write("broken.dat", broken);
    EXPECT_EQ(run({"decompress", path("broken.dat")}), tool::kExitFailure);
    EXPECT_EQ(read(path("broken.dat")), broken);
}

TEST_F(ToolCommands, DecompressFailsOnAReadOnlyFileAndLeavesItWhole) {
    write("plain.txt", std::string(5000, 'r'));
    ASSERT_EQ(run({"compress", "rle", path("plain.txt"), path("packed.dat")}), tool::kExitOk);
    const std::string packed = read(path("packed.dat"));
    fs::permissions(path("packed.dat"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(run({"decompress", path("packed.dat")}), tool::kExitFailure);
    EXPECT_EQ(read(path("packed.dat")), packed);
    EXPECT_EQ(files(), (std::vector<std::string>{"packed.dat", "plain.txt"}));
}

TEST_F(ToolCommands, ALinkPlantedAtTheTemporaryNameIsNeverFollowed) {
    // The name generator is never seeded: its first name is known in advance.
    write("plain.txt", "decoded content");
    ASSERT_EQ(run({"compress", "zlib", path("plain.txt"), path("packed.dat")}), tool::kExitOk);
    compression::RandomGenerator same;
    const std::string first = compression::TempFileDigits(same.next()) + ".tmp";
    write("victim.txt", "victim");
    fs::create_symlink(dir / "victim.txt", dir / first);
    fs::create_symlink(dir / "nowhere.txt", dir / (compression::TempFileDigits(same.next()) + ".tmp"));
    ASSERT_EQ(run({"decompress", path("packed.dat")}), tool::kExitOk) << err.str();
    EXPECT_EQ(read(path("packed.dat")), "decoded content");
    EXPECT_EQ(read(path("victim.txt")), "victim");
    EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
}

} // namespace
