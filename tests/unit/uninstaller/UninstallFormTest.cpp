/*
 * Runs the uninstaller form's load and unload handlers against an in-memory machine and form, and
 * checks the message boxes shown, what is removed and the result flags. install() builds one
 * installation: files, two shell links, a registry value and an install log written beside the
 * program. Each test sets the message-box answers before calling Form_Load, and the boxes use
 * those answers in the order they appear. The fake process info puts the running uninstaller in
 * the application folder, so OwnDir and LogPath are derived from that folder.
 */
#include "uninstaller/Mfrm.h"

#include "shared/installfile/InstallFile.h"
#include "shared/system/ShellRegistration.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <functional>

using namespace shared;

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

// The root key as the install log records it, a signed 32-bit value; the fake registry calls below
// take the same bits unsigned.
constexpr std::int32_t kHkcu = static_cast<std::int32_t>(0x80000001u);
const std::string kPrograms = fakes::kProgramsFolder;
const std::string kDesktop = fakes::kDesktopFolder;
const std::string kApp = "C:\\Program Files\\Tulip\\";
// The uninstaller's text is compared as a whole string, so this must match it character for
// character.
const std::string kNotFound =
    "Sorry, uninstallling is not possible as 'Uninstall.dat' was not found in the current directory. Try to "
    "reinstall the target application and then start uninstall again.";

class UninstallFormTest : public ::testing::Test {
protected:
    UninstallFormTest() {
        // The program's folder is given without a trailing backslash; the confirmed run expects
        // OwnDir to come out as kApp, with one.
        m.processes.info = {"C:\\Program Files\\Tulip", "Uninstall", "Uninstall", ""};
        // The window is made hidden; only the run may show it.
        form.control(platform::kFormItself).visible = false;
    }

    // What an installation of "Tulip's Writer" left behind.
    void install() {
        m.files.addFile(kApp + "tulip.exe", "program");
        m.files.addFile(kApp + "Uninstall.exe", "uninstaller");
        m.files.addFile(kApp + "Plugins\\spell.dll", "plugin");
        m.files.addFile("C:\\WINDOWS\\SYSTEM32\\tulipcom.dll", "shared library, kept");
        m.files.addDirectory(kPrograms + "\\Tulip");
        // This link's folder is relative to the programs folder, so it lands on the desktop under
        // the application's name. The log lists only the Tulip shortcut, yet the confirmed run
        // expects this link gone too.
        ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "..\\..\\Desktop", "Tulip's Writer", kApp + "tulip.exe"));
        ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "Tulip", "Tulip", kApp + "tulip.exe"));
        platform::RegistryKey key;
        ASSERT_EQ(m.registry.createKey(0x80000001u, "Software\\Tulip\\Writer", key), 0);
        const std::uint8_t data[] = {'1', 0};
        m.registry.setValue(key, "Version", 1, data);
        m.registry.closeKey(key);

        InstallScript log;
        // The name in the second field is the one the confirmation question quotes.
        log.Application = {"", "Tulip's Writer", "%userdir%\\tulip.exe", "Tulip"};
        // Placeholders appear in either letter case and both must resolve to the application
        // folder. The last entry names that folder itself, which the confirmed run expects
        // removed.
        log.Files = {{"", "%userdir%\\tulip.exe", false},
                     {"", "%USERDIR%\\Plugins\\spell.dll", false},
                     {"", "%winsysdir%\\tulipcom.dll", true},
                     {"", "%userdir%\\Uninstall.exe", true},
                     {"", "%userdir%\\", false}};
        log.RegistryEntries = {{kHkcu, "Software\\Tulip\\Writer", "Version", "1"}};
        log.Shortcuts = {{"%USERFOLDER%", "Tulip", "%userdir%\\tulip.exe"}};
        // Written last, under the name the uninstaller looks for beside itself.
        ASSERT_TRUE(InstallFile_Write(machine, kApp + "Uninstall.dat", log));
    }

    // True only while every checked item still exists; the shared library and Uninstall.exe are
    // not looked at.
    bool nothingRemoved() {
        return m.files.isFile(kApp + "tulip.exe") && m.files.isFile(kApp + "Plugins\\spell.dll") &&
               m.files.isFile(kApp + "Uninstall.dat") && m.files.isFile(kDesktop + "\\Tulip's Writer.lnk") &&
               m.files.isFile(kPrograms + "\\Tulip\\Tulip.lnk") &&
               m.registry.keyExists(0x80000001u, "Software\\Tulip\\Writer");
    }

    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    // Members initialise in declaration order, so m and form must stay above machine and mfrm,
    // which are built from them.
    uninstaller::Mfrm mfrm{form, machine};
};

TEST_F(UninstallFormTest, ConfirmedRunRemovesTheApplication) {
    install();
    // Only the question takes an answer; the closing box has just an OK button.
    m.messages.answers = {MessageResult::Yes};
    std::vector<bool> visibleAtBox;
    // Records whether the window is visible at each box: expected visible at the question and
    // hidden again by the closing box.
    m.messages.onShow = [&](const auto&) { visibleAtBox.push_back(form.control(platform::kFormItself).visible); };
    mfrm.Form_Load();

    ASSERT_EQ(m.messages.shown.size(), 2u);
    const auto& question = m.messages.shown[0];
    EXPECT_EQ(question.text, "Do you really want to remove 'Tulip's Writer' from this computer ?");
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.title, "");
    const auto& closing = m.messages.shown[1];
    EXPECT_EQ(closing.text, "Application has been removed successfully.");
    EXPECT_EQ(closing.buttons, MessageButtons::Ok);
    EXPECT_EQ(closing.icon, MessageIcon::Information);
    EXPECT_EQ(closing.title, "Uninstall");
    EXPECT_EQ(visibleAtBox, (std::vector<bool>{true, false}));
    EXPECT_FALSE(form.control(platform::kFormItself).enabled);
    EXPECT_EQ(m.clock.sleeps, (std::vector<std::uint32_t>{2000}));

    // Everything recorded is gone, the application folder (made by the
    // installation) with its log included; the kept shared library stays.
    EXPECT_FALSE(m.files.isDirectory(kApp + "Plugins"));
    EXPECT_FALSE(m.files.isFile(kApp + "tulip.exe"));
    EXPECT_FALSE(m.files.isFile(kApp + "Uninstall.dat"));
    EXPECT_FALSE(m.files.isFile(kApp + "Uninstall.exe"));
    EXPECT_FALSE(m.files.isDirectory(kApp));
    EXPECT_TRUE(m.files.isFile("C:\\WINDOWS\\SYSTEM32\\tulipcom.dll"));
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Tulip\\Writer"));
    EXPECT_FALSE(m.files.isFile(kDesktop + "\\Tulip's Writer.lnk"));
    EXPECT_FALSE(m.files.isDirectory(kPrograms + "\\Tulip"));
    EXPECT_EQ(mfrm.Directories.OwnDir, kApp);
    EXPECT_EQ(mfrm.Directories.LogPath, kApp + "Uninstall.dat");
    EXPECT_TRUE(mfrm.Removed && mfrm.AllFilesRemoved);  // complete: the own files may go
}

TEST_F(UninstallFormTest, AnyAnswerButYesRemovesNothing) {
    install();
    // Both rounds share one fixture; nothing is removed in the first round, so the second round
    // starts from the same installation. Clearing shown makes the count apply to each round.
    for (auto answer : {MessageResult::No, MessageResult::Cancel}) {
        m.messages.shown.clear();
        m.messages.answers = {answer};
        mfrm.Form_Load();
        EXPECT_EQ(m.messages.shown.size(), 1u);
        EXPECT_TRUE(nothingRemoved());
        EXPECT_TRUE(m.clock.sleeps.empty());
        EXPECT_FALSE(mfrm.Removed);
    }
}

TEST_F(UninstallFormTest, SkippedFileSelectsTheSecondClosingMessage) {
    install();
    // The locked file cannot be deleted. The answers are Yes to the question and Cancel to the
    // error box, which skips the file, so three boxes appear in all.
    m.files.lockFile(kApp + "tulip.exe");
    m.messages.answers = {MessageResult::Yes, MessageResult::Cancel};
    mfrm.Form_Load();
    ASSERT_EQ(m.messages.shown.size(), 3u);
    EXPECT_EQ(m.messages.shown[1].text, "Error deleting file: " + kApp + "tulip.exe\nPress 'Cancel' to skip this file.");
    EXPECT_EQ(m.messages.shown[2].text, "Uninstalling finished, not all files have been removed.");
    EXPECT_EQ(m.messages.shown[2].icon, MessageIcon::Information);
    EXPECT_FALSE(mfrm.AllFilesRemoved);
    EXPECT_TRUE(mfrm.Removed);
    EXPECT_TRUE(m.files.isFile(kApp + "tulip.exe"));
}

TEST_F(UninstallFormTest, WithoutALogOnlyTheMessage) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Each case leaves no usable log at the path: none at all, a directory, a hidden file or a
    // system file.
    const std::vector<Case> cases = {
        {"no file", [] {}},
        {"a directory", [&] { m.files.addDirectory(kApp + "Uninstall.dat"); }},
        {"a hidden file", [&] { m.files.addFile(kApp + "Uninstall.dat", "InstallFile", {.hidden = true}); }},
        {"a system file", [&] { m.files.addFile(kApp + "Uninstall.dat", "InstallFile", {.system = true}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemoryMachine fresh;
        // Each round starts from an empty file store, so the previous case's Uninstall.dat does
        // not carry over.
        m.files = fresh.files;
        m.files.addFile(kApp + "tulip.exe", "program");
        m.messages.shown.clear();
        c.make();
        mfrm.Form_Load();
        ASSERT_EQ(m.messages.shown.size(), 1u);
        EXPECT_EQ(m.messages.shown[0].text, kNotFound);
        EXPECT_EQ(m.messages.shown[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(m.messages.shown[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(m.messages.shown[0].title, "Uninstall");
        // Only the message shows; the window is never made visible.
        EXPECT_FALSE(form.control(platform::kFormItself).visible);
        EXPECT_TRUE(m.files.isFile(kApp + "tulip.exe"));
    }
}

TEST_F(UninstallFormTest, InvalidLogRemovesOnlyAnUnnamedDesktopShortcut) {
    install();
    m.files.addFile(kApp + "Uninstall.dat", "not a log");
    // Ok acknowledges the invalid-log error and Yes answers a question whose name is empty. The
    // success text still follows although nothing recorded is removed.
    m.messages.answers = {MessageResult::Ok, MessageResult::Yes};
    mfrm.Form_Load();
    ASSERT_EQ(m.messages.shown.size(), 3u);
    EXPECT_EQ(m.messages.shown[0].text, "Error: the file '" + kApp + "Uninstall.dat' is no valid InstallFile !");
    EXPECT_EQ(m.messages.shown[1].text, "Do you really want to remove '' from this computer ?");
    EXPECT_EQ(m.messages.shown[2].text, "Application has been removed successfully.");
    EXPECT_TRUE(nothingRemoved());
}

TEST_F(UninstallFormTest, ClosingTheWindowIsRefused) {
    std::int16_t cancel = 0;
    mfrm.Form_Unload(cancel);
    // A nonzero cancel refuses the close, and closeRequested still reports that one was asked for.
    EXPECT_NE(cancel, 0);
    EXPECT_TRUE(mfrm.closeRequested());
}

} // namespace
