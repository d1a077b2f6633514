// The folder the setup unpacks into, against the in-memory machine: a name
// taken for the setup's script, seen by others but not by the setup until
// it writes it; a private folder below the temporary folder, new for each
// setup and removed with what the setup put into it.
#include "client/WorkFolder.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace {

constexpr char kScript[] = "C:\\SETUP\\Install.dat";

void write(platform::FileSystem& files, const std::string& path, const std::string& text) {
    auto out = files.openWrite(path);
    ASSERT_TRUE(out) << path;
    ASSERT_TRUE(out->write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    ASSERT_TRUE(out->close());
}

class WorkFolderTest : public ::testing::Test {
protected:
    WorkFolderTest() { m.files.addDirectory("C:\\SETUP"); }
    fakes::MemoryMachine m;
    platform::Machine raw = m.machine();
    client::WorkFolder work{raw};
    platform::FileSystem& seen = work.machine().files;
};

TEST_F(WorkFolderTest, AHeldNameIsTakenForOthersButAbsentToTheSetupUntilItWritesIt) {
    ASSERT_TRUE(work.hold(kScript));
    EXPECT_EQ(m.files.fileText(kScript), "");
    // Another setup cannot take it.
    client::WorkFolder other{raw};
    EXPECT_FALSE(other.hold(kScript));
    // The setup itself finds no script there.
    EXPECT_FALSE(seen.attributes(kScript));
    EXPECT_FALSE(shared::isPlainFile(seen, "c:\\setup\\INSTALL.DAT"));
    EXPECT_EQ(seen.openRead(kScript), nullptr);
    const auto names = seen.listFiles("C:\\SETUP");
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->empty());

    // Written by the setup (the pack's script), it is an ordinary file,
    // and no longer the work folder's to delete.
    write(seen, kScript, "script");
    EXPECT_TRUE(shared::isPlainFile(seen, kScript));
    work.clear();
    EXPECT_EQ(m.files.fileText(kScript), "script");
}

TEST_F(WorkFolderTest, AHeldNameNeverWrittenIsDeletedAtTheEnd) {
    ASSERT_TRUE(work.hold(kScript));
    work.clear();
    EXPECT_FALSE(m.files.isFile(kScript));
}

TEST_F(WorkFolderTest, ANameTheSetupGaveUpIsNotDeletedAgainAtTheEnd) {
    ASSERT_TRUE(work.hold(kScript));
    write(seen, kScript, "script");
    ASSERT_TRUE(seen.deleteFile(kScript));
    // Another setup takes the free name before this one ends.
    client::WorkFolder next{raw};
    ASSERT_TRUE(next.hold(kScript));
    work.clear();
    EXPECT_TRUE(m.files.isFile(kScript));
}

TEST_F(WorkFolderTest, ANameThatIsTakenOrCannotBeMadeIsNotHeld) {
    m.files.addFile(kScript, "the user's own");
    EXPECT_FALSE(work.hold(kScript));
    EXPECT_TRUE(shared::isPlainFile(seen, kScript));
    work.clear();
    EXPECT_EQ(m.files.fileText(kScript), "the user's own");

    m.files.addDirectory("D:\\MEDIA");
    m.files.protect("D:\\MEDIA");
    EXPECT_FALSE(work.hold("D:\\MEDIA\\Install.dat"));
}

TEST_F(WorkFolderTest, EachSetupGetsANewPrivateFolderRemovedWithWhatItPutThere) {
    const std::string folder = work.makePrivateFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.starts_with(fakes::kTempFolder)) << folder;
    EXPECT_TRUE(folder.ends_with("\\"));
    EXPECT_TRUE(m.files.isDirectory(folder));
    EXPECT_EQ(work.privateFolder(), folder);
    // A second setup at the same moment draws the same first name and takes
    // another.
    client::WorkFolder other{raw};
    const std::string otherFolder = other.makePrivateFolder();
    ASSERT_FALSE(otherFolder.empty());
    EXPECT_NE(otherFolder, folder);

    write(seen, folder + "Install.dat", "script");
    ASSERT_TRUE(seen.createDirectory(folder + "data"));
    ASSERT_TRUE(seen.createDirectory(folder + "data\\deeper"));
    write(seen, folder + "data\\a.txt", "a");
    write(seen, folder + "data\\deeper\\b.txt", "b");
    ASSERT_TRUE(seen.setReadOnly(folder + "data\\a.txt", true));
    write(seen, otherFolder + "Install.dat", "the other's");
    m.files.addFile("C:\\Users\\user\\AppData\\Local\\Temp\\someone.txt", "else");

    work.clear();
    EXPECT_FALSE(m.files.isDirectory(folder));
    for (const auto& path : m.files.allPaths()) EXPECT_FALSE(path.starts_with(shared::toUpper(folder))) << path;
    EXPECT_EQ(m.files.fileText(otherFolder + "Install.dat"), "the other's");
    EXPECT_TRUE(m.files.isFile("C:\\Users\\user\\AppData\\Local\\Temp\\someone.txt"));
    EXPECT_TRUE(work.privateFolder().empty());
}

TEST_F(WorkFolderTest, NoPrivateFolderWithoutAUsableTemporaryFolder) {
    m.shell.tempDir = "";
    EXPECT_EQ(work.makePrivateFolder(), "");
    m.shell.tempDir = "C:\\Nowhere\\";
    EXPECT_EQ(work.makePrivateFolder(), "");
    m.shell.tempDir = fakes::kTempFolder;
    m.files.protect(fakes::kTempFolder);
    EXPECT_EQ(work.makePrivateFolder(), "");
    work.clear();
    EXPECT_TRUE(m.files.isDirectory(fakes::kTempFolder));
}

} // namespace
