// Shell folders, links and the folder browser of the Win32 machine, checked
// against Wine's own answers.
#include "tests/wine/system/WineTestSupport.h"
#include "win32/platform/Win32Shell.h"

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

namespace {

using winetest::exists;
using winetest::readLink;
using winetest::usersFolder;

TEST(Win32ShellTest, SpecialFoldersAreTheUsersFolders) {
    win32::Win32Shell shell;
    EXPECT_EQ(shell.specialFolder(CSIDL_PROGRAMS),
              usersFolder() + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(shell.specialFolder(CSIDL_DESKTOPDIRECTORY), usersFolder() + "\\Desktop");
    // A number the shell does not know, and a virtual folder without a path.
    EXPECT_FALSE(shell.specialFolder(0x7F));
    EXPECT_FALSE(shell.specialFolder(CSIDL_DRIVES));
}

TEST(Win32ShellTest, WindowsAndSystemDirectories) {
    win32::Win32Shell shell;
    EXPECT_EQ(shell.windowsDirectory(), "C:\\windows");
    EXPECT_EQ(shell.systemDirectory(), "C:\\windows\\system32");
}

TEST(Win32ShellTest, TemporaryDirectoryIsTheUsersAndEndsInABackslash) {
    win32::Win32Shell shell;
    // Wine's prefixes keep it in the user's folder.
    EXPECT_EQ(shell.temporaryDirectory(), usersFolder() + "\\Temp\\");
    EXPECT_TRUE(exists(shell.temporaryDirectory()));
}

TEST(Win32ShellTest, LinksPointToTheirTargetWithArgumentsOnlyWhenGiven) {
    win32::Win32Shell shell;
    const std::string desktop = usersFolder() + "\\Desktop\\";
    const std::string target = "C:\\Program Files\\Demo App\\demo.exe";

    ASSERT_TRUE(shell.writeShellLink(desktop + "Demo App.lnk", target, ""));
    auto plain = readLink(desktop + "Demo App.lnk");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->target, target);
    EXPECT_EQ(plain->arguments, "");

    ASSERT_TRUE(shell.writeShellLink(desktop + "Demo Args.lnk", target, "/quiet \"C:\\a b\""));
    auto withArguments = readLink(desktop + "Demo Args.lnk");
    ASSERT_TRUE(withArguments);
    EXPECT_EQ(withArguments->target, target);
    EXPECT_EQ(withArguments->arguments, "/quiet \"C:\\a b\"");

    // Writing again replaces the link.
    ASSERT_TRUE(shell.writeShellLink(desktop + "Demo App.lnk", "C:\\other.exe", ""));
    EXPECT_EQ(readLink(desktop + "Demo App.lnk")->target, "C:\\other.exe");

    EXPECT_FALSE(shell.writeShellLink(desktop + "No Such Folder\\Demo.lnk", target, ""));
    EXPECT_FALSE(exists(desktop + "No Such Folder"));
}

TEST(Win32ShellTest, GroupingSeparatorFollowsTheUsersSetting) {
    win32::Win32Shell shell;
    char original[8] = {};
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, original, sizeof original), 0);
    EXPECT_EQ(shell.groupingSeparator(), original);
    ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, "'"));
    EXPECT_EQ(shell.groupingSeparator(), "'");
    ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, "."));
    EXPECT_EQ(shell.groupingSeparator(), ".");
    SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, original);
}

// The browser's own dialog, answered like a user would.
TEST(Win32ShellTest, FolderBrowserShowsTheTitleAndReturnsTheChoice) {
    win32::Win32Shell shell;
    std::string shownTitle;
    {
        winetest::DialogAnswerer cancel(IDCANCEL, [&](HWND box) {
            // The title is one of the dialog's static texts.
            EnumChildWindows(
                box,
                [](HWND child, LPARAM data) {
                    if (winetest::windowText(child) == "Select target directory:")
                        *reinterpret_cast<std::string*>(data) = "Select target directory:";
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&shownTitle));
        });
        EXPECT_EQ(shell.browseForFolder("Select target directory:"), "");
        EXPECT_TRUE(cancel.found());
    }
    EXPECT_EQ(shownTitle, "Select target directory:");

    ASSERT_TRUE(CreateDirectoryA("C:\\Chosen Folder", nullptr));
    static const char chosen[] = "C:\\Chosen Folder";
    winetest::DialogAnswerer ok(IDOK, [](HWND box) {
        SendMessageA(box, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(chosen));
    });
    EXPECT_EQ(shell.browseForFolder("Pick"), chosen);
    EXPECT_TRUE(ok.found());
}

} // namespace
