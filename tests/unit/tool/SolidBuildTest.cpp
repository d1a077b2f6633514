// Solid setups: small files compressed together as one stream per block,
// built by the tool and taken apart by the setup program's extractor on the
// in-memory machine; a damaged or cut block never leaves a wrong file.
#include "client/compression/Compression.h"
#include "client/compression/DecodingFile.h"
#include "client/pack/ConfigRecords.h"
#include "client/pack/Extractor.h"
#include "client/pack/PackLayout.h"
#include "client/pack/PackWalk.h"
#include "client/pack/SolidList.h"
#include "client/pack/StoredTexts.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/tool/TestPrograms.h"
#include "tests/unit/tool/ToolFolderFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

namespace fs = std::filesystem;

// The setup program's side: decodes blocks as they arrive, and either lets
// the extractor write in place or takes each file under a temporary name
// (as the install run does), putting it in place only when it came whole.
class Owner final : public pack::PackOwner, public pack::FileStager {
public:
    Owner(platform::Machine& machine, fakes::MemoryFileSystem& files, bool staging)
        : random_(), decoder_(machine, random_, nullptr), files_(files), staging_(staging) {}

    std::unique_ptr<platform::OutputFile> blockDecoder(std::unique_ptr<platform::OutputFile> into) override {
        return std::make_unique<compression::DecodingFile>(decoder_, std::move(into), true);
    }
    pack::FileStager* fileStager() override { return staging_ ? this : nullptr; }

    std::unique_ptr<platform::OutputFile> stageFile(const std::string& target, std::string& temporary) override {
        temporary = target + ".staged";
        // Its folders first, as the install run makes them.
        for (auto at = target.find('\\', 3); at != std::string::npos; at = target.find('\\', at + 1))
            files_.createDirectory(target.substr(0, at));
        return files_.openWrite(temporary);
    }
    bool fileStaged(const std::string& target, const std::string& temporary,
                    std::unique_ptr<platform::OutputFile> file) override {
        if (!file->close()) return false;
        staged.push_back(target);
        return files_.moveFile(temporary, target);
    }
    void fileNotStaged(const std::string& target, const std::string& temporary, platform::FileError) override {
        notStaged.push_back(target);
        files_.deleteFile(temporary);
    }

    std::vector<std::string> staged, notStaged;

private:
    compression::RandomGenerator random_;
    compression::Decompressor decoder_;
    fakes::MemoryFileSystem& files_;
    bool staging_;
};

std::string noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(random());
    return s;
}

std::string text(std::size_t n, unsigned seed) {
    static const char* kWords[] = {"setup ", "wizard ", "folder ", "file ", "the ", "of ", "page ", "\r\n"};
    std::mt19937 random(seed);
    std::string s;
    while (s.size() < n) s += kWords[random() % 8];
    s.resize(n);
    return s;
}

struct SolidFixture : tooltest::ToolFolderFixture {
    SolidFixture() : ToolFolderFixture("solid") {}

    // Application files: target name below %userdir%\ -> content.
    std::map<std::string, std::string> app;

    void SetUp() override {
        ToolFolderFixture::SetUp();
        write("program.exe", tooltest::TestProgram("setup program " + pack::ConfigRecords_Embedded()));
        write("Uninstall.exe", tooltest::TestProgram("uninstaller " + std::string(3000, 'u')));
    }

    // Small text files, an empty one, one that compression does not
    // shrink, one that starts like a compressed file, one too large to
    // join a block, and a run with another method.
    std::string manyFiles(int count) {
        for (int i = 0; i < count; ++i) app["tree\\t" + std::to_string(i) + ".txt"] = text(100 + 37 * i, i);
        app["tree\\empty.txt"] = "";
        app["tree\\noise.bin"] = noise(3000, 1);
        app["tree\\zlib.txt"] = "zlib" + std::string(16, '\0') + "looks compressed";
        app["big\\large.dat"] = text(1024 * 1024 + 1, 99);
        app["other\\h1.txt"] = text(700, 50);
        app["other\\h2.txt"] = text(900, 51);
        for (const auto& [name, content] : app) {
            std::string unix = name;
            std::replace(unix.begin(), unix.end(), '\\', '/');
            write("app/" + unix, content);
        }
        return "[[files]]\nsource = \"app/tree\"\ntarget = '%userdir%\\tree\\'\n"
               "[[files]]\nsource = \"app/big\"\ntarget = '%userdir%\\big\\'\n"
               "[[files]]\nsource = \"app/other\"\ntarget = '%userdir%\\other\\'\ncompression = \"rle huffman\"\n";
    }

    int build(const std::string& files, bool solid, const std::string& output = "Setup.exe") {
        write("setup.toml", "[application]\nname = \"Solid\"\n[setup]\ncompression = \"zlib\"\nsolid = " +
                                std::string(solid ? "true" : "false") + "\n" + files);
        return run({"build", path("setup.toml"), "-o", path(output), "--setup-program", path("program.exe"),
                    "--uninstaller", path("Uninstall.exe")});
    }

    // The records of the pack in `setup`, as the extractor walks them.
    static std::vector<pack::WalkedRecord> walk(fakes::MemoryMachine& m, const std::string& setup) {
        m.files.addFile("C:\\SETUP\\Setup.exe", setup);
        pack::PackWalk w(m.files, "C:\\SETUP\\Setup.exe", 1, pack::stored::kPackKey);
        std::vector<pack::WalkedRecord> records;
        while (auto r = w.next()) records.push_back(*r);
        return records;
    }

    struct Extracted {
        bool failed = false;
        std::vector<std::string> staged, notStaged;
    };
    // The extractor run over `setup` into C:\App.
    Extracted extract(fakes::MemoryMachine& m, const std::string& setup, bool staging) {
        m.files.addFile("C:\\SETUP\\Setup.exe", setup);
        m.files.addDirectory("C:\\App");
        platform::Machine machine = m.machine();
        fakes::MemoryForm form;
        pack::SPACKCfrm extractor(machine, form);
        extractor.Form_Load();
        Owner owner(machine, m.files, staging);
        extractor.SPackC_ExtractPack("C:\\SETUP\\Setup.exe", "C:\\App", true, &owner, "", "");
        return {staging ? extractor.ExtractionFailed() : extractor.FilesNotWritten(), owner.staged, owner.notStaged};
    }

    // The files a walked pack puts in solid blocks: its SolidFile records'
    // targets and its SolidList's entries (their data decoded here).
    static std::vector<std::string> solidTargets(const std::string& setup) {
        fakes::MemoryMachine m;
        std::vector<std::string> targets;
        for (const auto& r : walk(m, setup)) {
            if (r.parsed.Code == pack::kSolidFileCode) targets.push_back(r.parsed.Text2);
            if (r.parsed.Code != pack::kSolidListCode) continue;
            m.files.addFile("C:\\list", setup.substr(static_cast<std::size_t>(r.read.recordEnd),
                                                      static_cast<std::size_t>(r.dataSize)));
            const std::string list = installed(m, "C:\\list");
            const auto entries = pack::SolidList_Parse(
                std::span(reinterpret_cast<const std::uint8_t*>(list.data()), list.size()));
            EXPECT_TRUE(entries) << "a list at " << r.read.recordStart;
            for (const auto& e : entries.value_or(std::vector<pack::SolidListEntry>{})) targets.push_back(e.target);
        }
        return targets;
    }

    // The installed file as the install run leaves it: decoded where the
    // pack carried it compressed on its own.
    static std::string installed(fakes::MemoryMachine& m, const std::string& target) {
        platform::Machine machine = m.machine();
        compression::RandomGenerator random;
        compression::Decompressor decoder(machine, random, nullptr);
        std::string temporary;
        EXPECT_TRUE(decoder.GFCompression_DecompressFile(target, false, temporary)) << target;
        return m.files.fileText(target).value_or("(missing)");
    }
};

TEST_F(SolidFixture, EveryFileComesBackAndTheSetupIsSmaller) {
    const std::string files = manyFiles(40);
    ASSERT_EQ(build(files, false, "Plain.exe"), tool::kExitOk) << err.str();
    ASSERT_EQ(build(files, true), tool::kExitOk) << err.str();
    const std::string setup = read(dir / "Setup.exe");
    EXPECT_LT(setup.size() + 3000, read(dir / "Plain.exe").size()) << "40 small files, each alone vs. together";

    // One block per method run; the files that cannot join one go alone.
    // Each block's files in one list before it, no record a file.
    fakes::MemoryMachine walked;
    int blocks = 0, lists = 0, fileRecords = 0;
    for (const auto& r : walk(walked, setup)) {
        blocks += r.parsed.Code == pack::kSolidBlockCode;
        lists += r.parsed.Code == pack::kSolidListCode;
        fileRecords += r.parsed.Code == pack::kSolidFileCode;
    }
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(fileRecords, 0);
    const std::vector<std::string> solidFiles = solidTargets(setup);
    EXPECT_EQ(solidFiles.size(), 40u + 1 + 1 + 2) << "the texts, the empty file, the noise and the other method's two";
    for (const char* alone : {"zlib.txt", "large.dat", "Uninstall.exe"})
        EXPECT_TRUE(std::none_of(solidFiles.begin(), solidFiles.end(),
                                 [&](const std::string& t) { return t.find(alone) != std::string::npos; }))
            << alone;

    for (const bool staging : {false, true}) {
        SCOPED_TRACE(staging ? "staged" : "in place");
        fakes::MemoryMachine m;
        const auto result = extract(m, setup, staging);
        EXPECT_FALSE(result.failed);
        EXPECT_TRUE(result.notStaged.empty());
        for (const auto& [name, content] : app) EXPECT_TRUE(installed(m, "C:\\App\\" + name) == content) << name;
    }

    // The tool's own view: inspect counts a block's files as files, extract
    // writes them decoded.
    ASSERT_EQ(run({"inspect", path("Setup.exe")}), tool::kExitOk) << err.str();
    EXPECT_NE(out.str().find("825 SolidBlock"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("826 SolidList"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(" records, " + std::to_string(app.size() + 2) + " files"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("checks: whole"), std::string::npos) << out.str();
    ASSERT_EQ(run({"extract", path("Setup.exe"), path("out")}), tool::kExitOk) << err.str();
    EXPECT_TRUE(read(dir / "out/userdir/tree/t7.txt") == app["tree\\t7.txt"]);
    EXPECT_EQ(read(dir / "out/userdir/tree/empty.txt"), "");
}

// Every byte of a block or of its list changed, and the pack cut anywhere
// in them: the extraction fails and every file that was put in place is
// exactly its own (a change the decoder cannot see, such as the letter case
// of the method's name, leaves every file right).
TEST_F(SolidFixture, ADamagedOrCutBlockNeverLeavesAWrongFile) {
    app.clear();
    std::string files;
    for (int i = 0; i < 6; ++i) {
        app["s\\f" + std::to_string(i) + ".txt"] = text(150 + 90 * i, 20 + i);
        write("app/s/f" + std::to_string(i) + ".txt", app["s\\f" + std::to_string(i) + ".txt"]);
    }
    files = "[[files]]\nsource = \"app/s\"\ntarget = '%userdir%\\s\\'\n";
    ASSERT_EQ(build(files, true), tool::kExitOk) << err.str();
    const std::string setup = read(dir / "Setup.exe");
    fakes::MemoryMachine walked;
    struct Region {
        const char* what;
        std::int64_t at = 0, size = 0;
    } regions[] = {{"list"}, {"block"}};
    for (const auto& r : walk(walked, setup)) {
        if (r.parsed.Code == pack::kSolidListCode) regions[0].at = r.read.recordEnd, regions[0].size = r.dataSize;
        if (r.parsed.Code == pack::kSolidBlockCode) regions[1].at = r.read.recordEnd, regions[1].size = r.dataSize;
    }

    auto allRight = [&](fakes::MemoryMachine& m, const std::vector<std::string>& staged) {
        for (const auto& target : staged) {
            const std::string name = target.substr(std::string("C:\\App\\").size());
            if (app.count(name) && m.files.fileText(target) != app[name]) return false;
        }
        return true;
    };
    for (const auto& [what, blockAt, blockSize] : regions) {
        SCOPED_TRACE(what);
        ASSERT_GT(blockSize, 0);
        int refused = 0;
        for (std::int64_t i = 0; i < blockSize; ++i) {
            std::string damaged = setup;
            damaged[static_cast<std::size_t>(blockAt + i)] ^= 0x21;
            fakes::MemoryMachine m;
            const auto result = extract(m, damaged, true);
            ASSERT_TRUE(allRight(m, result.staged)) << "byte " << i;
            if (result.failed) {
                ++refused;
                // The file begun when the damage showed went again.
                for (const auto& t : result.notStaged) EXPECT_FALSE(m.files.isFile(t + ".staged")) << t;
            } else {
                EXPECT_EQ(result.staged.size(), app.size() + 2) << "byte " << i;
            }
        }
        EXPECT_GT(refused, blockSize * 9 / 10);
        for (std::int64_t cut = 0; cut < blockSize; ++cut) {
            fakes::MemoryMachine m;
            const auto result = extract(m, setup.substr(0, static_cast<std::size_t>(blockAt + cut)), true);
            EXPECT_TRUE(result.failed) << "cut at " << cut;
            ASSERT_TRUE(allRight(m, result.staged)) << "cut at " << cut;
        }
    }
}

// A setup that knows no solid blocks: it passes their records over, finds
// no record in a block's data (the next record it meets is the one behind
// the block) and writes every other file. The files of the blocks are not
// written, and without a decoder the extractor says so.
TEST_F(SolidFixture, AReaderThatKnowsNoBlocksPassesThemOver) {
    const std::string files = manyFiles(10);
    ASSERT_EQ(build(files, true), tool::kExitOk) << err.str();
    const std::string setup = read(dir / "Setup.exe");
    fakes::MemoryMachine walked;
    const auto records = walk(walked, setup);
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        if (records[i].parsed.Code != pack::kSolidBlockCode && records[i].parsed.Code != pack::kSolidListCode) continue;
        // The byte-by-byte search from right behind the block's record.
        const auto next = pack::SPackC_ReadRecord(walked.files, "C:\\SETUP\\Setup.exe",
                                                  static_cast<std::int32_t>(records[i].read.recordEnd + 1),
                                                  pack::stored::kPackTag);
        EXPECT_EQ(next.recordStart, records[i + 1].read.recordStart);
    }
    fakes::MemoryMachine m;
    m.files.addFile("C:\\SETUP\\Setup.exe", setup);
    m.files.addDirectory("C:\\App");
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    pack::SPACKCfrm extractor(machine, form);
    extractor.Form_Load();
    extractor.SPackC_ExtractPack("C:\\SETUP\\Setup.exe", "C:\\App", true, nullptr, "", "");
    EXPECT_TRUE(extractor.FilesNotWritten());
    EXPECT_EQ(installed(m, "C:\\App\\big\\large.dat"), app["big\\large.dat"]);
    EXPECT_EQ(installed(m, "C:\\App\\tree\\zlib.txt"), app["tree\\zlib.txt"]);
    EXPECT_FALSE(m.files.isFile("C:\\App\\tree\\t1.txt"));
}

// Without solid mode, a file that compression does not shrink goes as it
// is, and still comes back whole.
TEST_F(SolidFixture, AFileCompressionDoesNotShrinkIsStoredAsItIs) {
    write("app/n/noise.bin", noise(5000, 3));
    write("app/n/tiny.txt", "abc");
    ASSERT_EQ(build("[[files]]\nsource = \"app/n\"\ntarget = '%userdir%\\n\\'\n", false), tool::kExitOk) << err.str();
    fakes::MemoryMachine walked;
    for (const auto& r : walk(walked, read(dir / "Setup.exe")))
        if (r.parsed.Code == static_cast<std::int16_t>(pack::PackCommand::WriteFile) &&
            r.parsed.Text2.find("\\n\\") != std::string::npos)
            EXPECT_EQ(r.parsed.Text3, r.parsed.Text2.find("tiny") != std::string::npos ? "3" : "5000") << r.parsed.Text2;
    fakes::MemoryMachine m;
    EXPECT_FALSE(extract(m, read(dir / "Setup.exe"), true).failed);
    EXPECT_EQ(m.files.fileText("C:\\App\\n\\noise.bin").value_or(""), noise(5000, 3));
    EXPECT_EQ(m.files.fileText("C:\\App\\n\\tiny.txt").value_or(""), "abc");
}

} // namespace
