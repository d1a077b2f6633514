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

TEST(Win32ShellTest, TheUsersOwnProgramsFolderIsInTheLocalApplicationData) {
    win32::Win32Shell shell;
    EXPECT_EQ(shell.userProgramFiles(), usersFolder() + "\\AppData\\Local\\Programs");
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

    ASSERT_TRUE(shell.writeShellLink(desktop + "Demo App.lnk", target, {}));
    auto plain = readLink(desktop + "Demo App.lnk");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->target, target);
    EXPECT_EQ(plain->arguments, "");

    ASSERT_TRUE(shell.writeShellLink(desktop + "Demo Args.lnk", target, {"/quiet \"C:\\a b\""}));
    auto withArguments = readLink(desktop + "Demo Args.lnk");
    ASSERT_TRUE(withArguments);
    EXPECT_EQ(withArguments->target, target);
    EXPECT_EQ(withArguments->arguments, "/quiet \"C:\\a b\"");

    // Writing again replaces the link.
    ASSERT_TRUE(shell.writeShellLink(desktop + "Demo App.lnk", "C:\\other.exe", {}));
    EXPECT_EQ(readLink(desktop + "Demo App.lnk")->target, "C:\\other.exe");

    // Every detail reads back as written.
    const platform::ShellLinkDetails details{"/x", "C:\\Program Files\\Demo App", "C:\\icons\\demo.ico", -3,
                                             "Starts Demo \xC3\xA9"};
    ASSERT_TRUE(shell.writeShellLink(desktop + "Demo Details.lnk", target, details));
    const auto detailed = readLink(desktop + "Demo Details.lnk");
    ASSERT_TRUE(detailed);
    EXPECT_EQ(detailed->workingDirectory, details.workingDirectory);
    EXPECT_EQ(detailed->icon, "C:\\icons\\demo.ico,-3");
    EXPECT_EQ(detailed->description, details.description);
    EXPECT_EQ(plain->workingDirectory, "");
    EXPECT_EQ(plain->description, "");

    EXPECT_FALSE(shell.writeShellLink(desktop + "No Such Folder\\Demo.lnk", target, {}));
    EXPECT_FALSE(exists(desktop + "No Such Folder"));
}

TEST(Win32ShellTest, LinksCarryNamesTargetsAndArgumentsInAnyScript) {
    win32::Win32Shell shell;
    const std::string desktop = usersFolder() + "\\Desktop\\";
    // A name in Cyrillic, Chinese and an emoji, arguments in Greek and an
    // emoji. Wine's link writer keeps the target in the ANSI code page only
    // (its item list cannot be made in a prefix without a desktop), so the
    // target here is one that code page holds; Windows keeps any.
    const std::string link = desktop + "\xD0\x94\xD0\xBE\xD0\xBA \xE6\x96\x87 \xF0\x9F\x98\x80.lnk";
    const std::string target = "C:\\Caf\xC3\xA9 \xC3\x9C\\app.exe";
    const std::string arguments = "/\xCE\xA9 \xF0\x9F\x98\x80";
    ASSERT_TRUE(shell.writeShellLink(link, target, {arguments}));
    // Under its name as the system spells it.
    const std::wstring wideLink =
        winetest::wideOf(usersFolder()) + L"\\Desktop\\\u0414\u043E\u043A \u6587 \U0001F600.lnk";
    EXPECT_NE(GetFileAttributesW(wideLink.c_str()), INVALID_FILE_ATTRIBUTES);
    const auto read = readLink(link);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->target, target);
    EXPECT_EQ(read->arguments, arguments);
}

// The Start menu and the desktop keep the shell's limit (MAX_PATH with its
// NUL) for a link and for the file it starts: beyond it, no link.
TEST(Win32ShellTest, LinksBeyondTheShellsLimitAreRefused) {
    win32::Win32Shell shell;
    const std::string folder = "C:\\shell-links-test\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // Names that make the link's path 259 or 260 units long: ASCII, since
    // Wine's link writer itself takes no path of more than about 260 UTF-8
    // bytes (a longer one in Greek fails there).
    const auto linkOf = [&](std::size_t units) { return folder + std::string(units - folder.size() - 4, 'a') + ".lnk"; };
    const std::string target = "C:\\app.exe";
    ASSERT_TRUE(shell.writeShellLink(linkOf(MAX_PATH - 1), target, {}));
    EXPECT_TRUE(exists(linkOf(MAX_PATH - 1)));
    SetLastError(0);
    EXPECT_FALSE(shell.writeShellLink(linkOf(MAX_PATH), target, {}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    const std::string longTarget = "C:\\" + std::string(MAX_PATH - 3, 'a');
    ASSERT_TRUE(shell.writeShellLink(folder + "fits.lnk", longTarget.substr(0, MAX_PATH - 1), {}));
    SetLastError(0);
    EXPECT_FALSE(shell.writeShellLink(folder + "too-far.lnk", longTarget, {}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_FALSE(exists(folder + "too-far.lnk"));
    // Only the two that fit are there.
    WIN32_FIND_DATAW found{};
    int count = 0;
    const HANDLE search = FindFirstFileW(L"C:\\shell-links-test\\*.lnk", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do ++count;
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(count, 2);
}

TEST(Win32ShellTest, RecyclesAFileNamedInAnyScript) {
    win32::Win32Shell shell;
    ASSERT_TRUE(CreateDirectoryW(L"C:\\recycle-test", nullptr));
    const std::wstring wide = L"C:\\recycle-test\\\u0421\u043E\u0445\u0440\u0430\u043D\u0435\u043D\u0438\u0435 \u6587.sav";
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(shell.moveToRecycleBin(
        "C:\\recycle-test\\\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 \xE6\x96\x87.sav"));
    EXPECT_EQ(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
    // Beyond the shell's limit the file stays where it is: never deleted instead.
    const std::wstring deep = L"C:\\recycle-test\\" + std::wstring(200, L'd');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    const std::wstring beyond = deep + L"\\" + std::wstring(60, L'f');
    file = CreateFileW(beyond.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_FALSE(shell.moveToRecycleBin("C:\\recycle-test\\" + std::string(200, 'd') + "\\" + std::string(60, 'f')));
    EXPECT_NE(GetFileAttributesW(beyond.c_str()), INVALID_FILE_ATTRIBUTES);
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
    // A Russian user's no-break space, in UTF-8.
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L"\u00A0"));
    EXPECT_EQ(shell.groupingSeparator(), "\xC2\xA0");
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

    // A folder in Cyrillic comes back in UTF-8, under a title in Greek.
    static const wchar_t cyrillic[] = L"C:\\\u041F\u0430\u043F\u043A\u0430";
    ASSERT_TRUE(CreateDirectoryW(cyrillic, nullptr));
    std::wstring wideTitle;
    winetest::DialogAnswerer choose(IDOK, [&](HWND box) {
        EnumChildWindows(
            box,
            [](HWND child, LPARAM data) {
                wchar_t text[64] = {};
                GetWindowTextW(child, text, 64);
                if (std::wstring(text) == L"\u0394\u03B9\u03B1") *reinterpret_cast<std::wstring*>(data) = text;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&wideTitle));
        SendMessageW(box, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(cyrillic));
    });
    EXPECT_EQ(shell.browseForFolder("\xCE\x94\xCE\xB9\xCE\xB1"), "C:\\\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0");
    EXPECT_TRUE(choose.found());
    EXPECT_EQ(wideTitle, L"\u0394\u03B9\u03B1");
}

} // namespace
