// setupmaker build with the application's own words: the setup carries its
// texts, licence and version where the setup program reads them, and the
// uninstaller's texts go into the file beside it.
#include "client/pack/CarriedTexts.h"
#include "client/pack/ConfigRecords.h"
#include "client/pack/Extractor.h"
#include "client/compression/Compression.h"
#include "shared/installfile/InstallFile.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/tool/TestPrograms.h"
#include "tests/unit/tool/ToolFolderFixture.h"

namespace {

using texts::TextId;

struct BuildTextsTest : tooltest::ToolFolderFixture {
    BuildTextsTest() : ToolFolderFixture("build-texts") {}
    void SetUp() override {
        ToolFolderFixture::SetUp();
        write("program.exe", tooltest::TestProgram("setup " + std::string(3000, 'p') + pack::ConfigRecords_Embedded() + "end"));
        write("Uninstall.exe", tooltest::TestProgram("uninstaller"));
        write("app.exe", "MZ app");
    }
    int build(const std::string& manifest) {
        write("app.toml", manifest);
        return run({"build", path("app.toml"), "-o", path("Setup.exe"), "--setup-program", path("program.exe"),
                    "--uninstaller", path("Uninstall.exe")});
    }
};

constexpr char kHead[] = "[application]\nname = \"Demo\"\nprogram = '%userdir%\\app.exe'\n";
constexpr char kFile[] = "[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\app.exe'\n";

TEST_F(BuildTextsTest, TheSetupCarriesItsWordsAndTheUninstallersGoBesideIt) {
    write("LIZENZ.txt", "Lizenz \u00e4\r\nZweite Zeile\r\n");
    ASSERT_EQ(build(std::string(kHead) + "version = \"3.1\"\nlicence = \"LIZENZ.txt\"\n" + kFile +
                    "[texts]\n\"page1.welcome\" = \"Willkommen!\"\n"
                    "\"uninstall.question\" = \"'{name}' entfernen?\"\n"
                    "\"message.install_file_not_found\" = \"'{path}' fehlt.\"\n"),
              tool::kExitOk)
        << err.str();

    fakes::MemoryMachine m;
    m.files.addFile("C:\\SETUP\\Setup.exe", read(dir / "Setup.exe"));
    const pack::CarriedTexts carried = pack::CarriedTexts_Read(m.files, "C:\\SETUP\\Setup.exe");
    EXPECT_EQ(carried.version, "3.1");
    EXPECT_EQ(carried.licence, "Lizenz \u00e4\r\nZweite Zeile\r\n");
    // The setup carries its own texts and those both programs show.
    const std::vector<std::pair<TextId, std::string>> setupTexts = {
        {TextId::MessageInstallFileNotFound, "'{path}' fehlt."}, {TextId::Page1Welcome, "Willkommen!"}};
    EXPECT_EQ(carried.texts, setupTexts);

    // The install run puts the uninstaller's texts beside it; the log lists
    // the file, so the uninstaller removes it with the rest.
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    pack::SPACKCfrm extractor(machine, form);
    extractor.Form_Load();
    m.files.addDirectory("C:\\App");
    extractor.SPackC_ExtractPack("C:\\SETUP\\Setup.exe", "C:\\App", true, nullptr, "", "");
    compression::RandomGenerator random;
    compression::Decompressor decoder(machine, random, nullptr);
    std::string temporary;
    ASSERT_TRUE(decoder.GFCompression_DecompressFile("C:\\App\\Uninstall.lng", false, temporary));
    EXPECT_EQ(m.files.fileText("C:\\App\\Uninstall.lng"),
              "message.install_file_not_found='{path}' fehlt.\r\nuninstall.question='{name}' entfernen?\r\n");
    ASSERT_TRUE(decoder.GFCompression_DecompressFile("C:\\SETUP\\Install.dat", false, temporary));
    shared::InstallScript script;
    ASSERT_EQ(shared::InstallFile_Read(machine, "C:\\SETUP\\Install.dat", script), shared::InstallFileStatus::Ok);
    EXPECT_NE(std::find(script.Files.begin(), script.Files.end(), shared::FileEntry{"", "%userdir%\\Uninstall.lng", false}),
              script.Files.end());
}

TEST_F(BuildTextsTest, WithoutWordsTheSetupCarriesNone) {
    ASSERT_EQ(build(std::string(kHead) + kFile), tool::kExitOk) << err.str();
    fakes::MemoryMachine m;
    m.files.addFile("C:\\SETUP\\Setup.exe", read(dir / "Setup.exe"));
    const pack::CarriedTexts carried = pack::CarriedTexts_Read(m.files, "C:\\SETUP\\Setup.exe");
    EXPECT_FALSE(carried.version);
    EXPECT_FALSE(carried.licence);
    EXPECT_TRUE(carried.texts.empty());
    EXPECT_EQ(read(dir / "Setup.exe").find("Uninstall.lng"), std::string::npos);
}

TEST_F(BuildTextsTest, AFaultyTextStopsTheBuildWithFileLineAndKey) {
    EXPECT_EQ(build(std::string(kHead) + kFile + "[texts]\n\"page6.text\" = \"Fertig.\"\n"), tool::kExitFailure);
    EXPECT_NE(err.str().find(path("app.toml") + ":8: [texts] 'page6.text' drops the placeholder {name} of its default"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir / "Setup.exe"));
}

} // namespace
