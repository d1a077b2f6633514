// The uninstaller in the application's own words: the texts file its setup
// installed beside it, read before anything is removed and removed with the
// rest; without it (an older setup's installation) the long-standing words.
#include "uninstaller/Mfrm.h"
#include "uninstaller/MfrmControls.h"

#include "shared/installfile/InstallFile.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace {

using platform::MessageResult;
using texts::TextId;

const std::string kApp = "C:\\Program Files\\Tulpe\\";

struct UninstallWordsTest : ::testing::Test {
    UninstallWordsTest() {
        // Folder without a trailing backslash; the program derives kApp from it.
        m.processes.info = {"C:\\Program Files\\Tulpe", "Uninstall", "Uninstall", ""};
        form.control(platform::kFormItself).visible = false;
        m.files.addFile(kApp + "tulpe.exe", "program");
        shared::InstallScript log;
        log.Application = {"", "Tulpe", "%userdir%\\tulpe.exe", ""};
        // The texts file is listed in the log, which is how it is removed with the rest and
        // AllFilesRemoved can still be true.
        log.Files = {{"", "%userdir%\\tulpe.exe", false}, {"", "%userdir%\\Uninstall.lng", false}};
        EXPECT_TRUE(shared::InstallFile_Write(machine, kApp + "Uninstall.dat", log));
    }
    // The texts are held outside the fixture, so they are reset after each test; otherwise words
    // read from one test's file would carry into the next.
    ~UninstallWordsTest() override { texts::Text_ResetAll(); }

    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    uninstaller::Mfrm mfrm{form, machine};
};

TEST_F(UninstallWordsTest, TheTextsFileBesideTheProgramGivesTheWords) {
    // The {name} placeholder is replaced by the application's name, as checked below for the
    // question.
    m.files.addFile(kApp + "Uninstall.lng",
                    texts::UninstallTexts_Write({{TextId::UninstallTitle, "Deinstallation"},
                                                 {TextId::UninstallWait, "Bitte warten..."},
                                                 {TextId::UninstallQuestion, "'{name}' wirklich entfernen?"},
                                                 {TextId::UninstallRemoved, "Entfernt."}}));
    m.messages.answers = {MessageResult::Yes};
    mfrm.Form_Load();

    EXPECT_EQ(form.text(platform::kFormItself), "Deinstallation");
    // The wait text goes to the form's Label1 control.
    EXPECT_EQ(form.text(uninstaller::mfrm::Label1), "Bitte warten...");
    ASSERT_EQ(m.messages.shown.size(), 2u);
    EXPECT_EQ(m.messages.shown[0].text, "'Tulpe' wirklich entfernen?");
    // The box the program leaves untitled takes the application's title too.
    EXPECT_EQ(m.messages.shown[0].title, "Deinstallation");
    EXPECT_EQ(m.messages.shown[1].text, "Entfernt.");
    EXPECT_EQ(m.messages.shown[1].title, "Deinstallation");
    // Read first, removed with the rest.
    EXPECT_FALSE(m.files.isFile(kApp + "Uninstall.lng"));
    // Removing a file that was already read leaves nothing behind.
    EXPECT_TRUE(mfrm.AllFilesRemoved);
}

TEST_F(UninstallWordsTest, WithoutTheFileTheDefaultsShow) {
    m.messages.answers = {MessageResult::Yes};
    mfrm.Form_Load();
    EXPECT_EQ(form.text(platform::kFormItself), "Uninstall");
    ASSERT_EQ(m.messages.shown.size(), 2u);
    EXPECT_EQ(m.messages.shown[0].text, "Do you really want to remove 'Tulpe' from this computer ?");
    // Without the texts file the question box keeps its empty title, unlike the first test, where
    // it takes the file's title.
    EXPECT_EQ(m.messages.shown[0].title, "");
    EXPECT_EQ(m.messages.shown[1].text, "Application has been removed successfully.");
}

} // namespace
