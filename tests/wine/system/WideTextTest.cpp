// Texts and paths crossing to the "W" calls (win32/platform/WideText.h):
// UTF-8 and UTF-16 both ways, what each direction refuses, and the long
// form of paths. The expected UTF-16 is written as the compiler's own wide
// literals or as code units, never through the conversion under test.
#include "win32/platform/WideText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win32::fromSystemPath;
using win32::kLongPathFrom;
using win32::toSystemPath;
using win32::toUtf8;
using win32::toWide;

struct TextCase {
    const char* what;
    std::string utf8;
    std::wstring utf16;
};

// Texts both directions carry whole, and back again.
const std::vector<TextCase> kCarried = {
    {"empty", "", L""},
    {"ASCII", "C:\\Apps\\Setup.exe /S", L"C:\\Apps\\Setup.exe /S"},
    {"Latin", "C:\\Apps\\\xC5\x81\xC3\xB3\x64\xC5\xBA", L"C:\\Apps\\\u0141\u00F3d\u017A"},  // the Polish city of the issue
    {"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82.txt",
     L"\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442.txt"},
    {"Greek", "\xCE\x95\xCE\xB3\xCE\xB3\xCF\x81\xCE\xB1\xCF\x86\xCE\xBF", L"\u0395\u03B3\u03B3\u03C1\u03B1\u03C6\u03BF"},
    {"Chinese", "\xE6\x96\x87\xE4\xBB\xB6", L"\u6587\u4EF6"},
    // Beyond the Basic Multilingual Plane: four UTF-8 bytes, a surrogate pair.
    {"emoji", "a\xF0\x9F\x98\x80z", std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'z'}},
    {"highest", "\xF4\x8F\xBF\xBF", std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFF)}},  // U+10FFFF
    {"NULs kept", std::string("REG\0MULTI\0\0", 11), std::wstring(L"REG\0MULTI\0\0", 11)},
};

TEST(WideText, CarriesEveryPlaneBothWays) {
    for (const TextCase& c : kCarried) {
        SCOPED_TRACE(c.what);
        const win32::WideText wide = toWide(c.utf8);
        ASSERT_TRUE(wide);
        EXPECT_EQ(std::wstring(wide.c_str(), wide.size()), c.utf16);
        EXPECT_EQ(wide.c_str()[wide.size()], L'\0');
        EXPECT_EQ(toUtf8(c.utf16.data(), static_cast<int>(c.utf16.size())), c.utf8);
    }
    // Up to the first NUL when no length is given.
    EXPECT_EQ(toUtf8(L"\u0414\u0430\0tail"), "\xD0\x94\xD0\xB0");
}

// UTF-8 that is no text: refused, never turned into another name.
TEST(WideText, RefusesWhatIsNoUtf8) {
    const std::pair<const char*, std::string> refused[] = {
        {"an encoded surrogate: valid in form, no character in UTF-16", "C:\\a\xED\xA0\x80z"},
        {"an encoded low surrogate", "\xED\xBF\xBF"},
        {"a code page 1252 letter", "Caf\xE9 Men\xFC.txt"},
        {"an overlong slash", "C:\\a\xC0\xAF..\xC0\xAFz"},
        {"an overlong three-byte form", "\xE0\x80\xAF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a five-byte form", "\xF8\x88\x80\x80\x80"},
        {"a lone continuation byte", "a\x80z"},
        {"a cut-off sequence at the end", "abc\xD0"},
        {"a cut-off sequence inside", "\xE2\x82z"},
        {"an invalid byte", "\xFF"},
    };
    for (const auto& [what, text] : refused) {
        SCOPED_TRACE(what);
        SetLastError(0);
        EXPECT_FALSE(toWide(text));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
        EXPECT_FALSE(toSystemPath(text));
    }
}

// UTF-16 that UTF-8 cannot carry: a surrogate without its pair.
TEST(WideText, RefusesASurrogateWithoutItsPair) {
    const std::pair<const char*, std::wstring> refused[] = {
        {"a lone high surrogate", std::wstring{L'a', wchar_t(0xD83D), L'b'}},
        {"a lone high surrogate at the end", std::wstring{L'a', wchar_t(0xD83D)}},
        {"a lone low surrogate", std::wstring{wchar_t(0xDE00), L'b'}},
        {"a pair the wrong way round", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}},
    };
    for (const auto& [what, text] : refused) {
        SCOPED_TRACE(what);
        SetLastError(0);
        EXPECT_FALSE(toUtf8(text.data(), static_cast<int>(text.size())));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
        EXPECT_FALSE(fromSystemPath(text.c_str()));
    }
}

std::wstring wideOf(const win32::WideText& text) { return text ? std::wstring(text.c_str(), text.size()) : L"<refused>"; }

// A name of `units` UTF-16 units: one Cyrillic letter (two UTF-8 bytes) each.
std::string cyrillic(std::size_t units) {
    std::string text;
    for (std::size_t i = 0; i < units; ++i) text += "\xD0\x96";
    return text;
}

TEST(WideText, LongPathsTakeTheLiteralFormAndShortOnesStayAsTheyAre) {
    const std::string folder(200, 'f');
    const std::wstring wideFolder(200, L'f');
    // kLongPathFrom counts UTF-16 units, not bytes: 247 Cyrillic letters
    // behind "C:\" are 250 units.
    const std::string nearLimit = "C:\\" + cyrillic(kLongPathFrom - 4);   // 247 units
    const std::wstring wideNearLimit = L"C:\\" + std::wstring(kLongPathFrom - 4, L'\u0416');
    struct Case {
        const char* what;
        std::string path;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {"short", "C:\\Apps\\a.txt", L"C:\\Apps\\a.txt"},
        {"short, taken as it is", "C:\\Apps\\.\\x/../a.txt", L"C:\\Apps\\.\\x/../a.txt"},
        {"one unit below the limit, in letters of two bytes", nearLimit, wideNearLimit},
        {"at the limit", nearLimit + "\xD0\x96", L"\\\\?\\" + wideNearLimit + L"\u0416"},
        {"long", "C:\\" + folder + "\\" + folder + "\\a.txt",
         L"\\\\?\\C:\\" + wideFolder + L"\\" + wideFolder + L"\\a.txt"},
        {"long, with forward slashes", "C:/" + folder + "/" + folder + "/a.txt",
         L"\\\\?\\C:\\" + wideFolder + L"\\" + wideFolder + L"\\a.txt"},
        {"long, with . and .. parts resolved", "C:\\" + folder + "\\.\\x\\..\\" + folder + "\\a.txt",
         L"\\\\?\\C:\\" + wideFolder + L"\\" + wideFolder + L"\\a.txt"},
        {"long, a share's", "\\\\server\\share\\" + folder + "\\" + folder,
         L"\\\\?\\UNC\\server\\share\\" + wideFolder + L"\\" + wideFolder},
        {"long, a folder keeps its backslash", "C:\\" + folder + "\\" + folder + "\\",
         L"\\\\?\\C:\\" + wideFolder + L"\\" + wideFolder + L"\\"},
        {"long, in the literal form already", "\\\\?\\C:\\" + folder + "\\" + folder,
         L"\\\\?\\C:\\" + wideFolder + L"\\" + wideFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wideOf(toSystemPath(c.path)), c.expected);
    }
}

TEST(WideText, APathWithANulIsRefusedAsNoName) {
    for (const std::string& path : {std::string("C:\\a\0.txt", 9), "C:\\" + std::string(300, 'x') + std::string(1, '\0')}) {
        SetLastError(0);
        EXPECT_FALSE(toSystemPath(path));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
}

TEST(WideText, PathsFromTheSystemLoseTheLiteralForm) {
    const std::pair<std::wstring, std::string> cases[] = {
        {L"C:\\Apps\\setup.exe", "C:\\Apps\\setup.exe"},
        {L"\\\\?\\C:\\Apps\\setup.exe", "C:\\Apps\\setup.exe"},
        {L"\\\\?\\UNC\\server\\share\\setup.exe", "\\\\server\\share\\setup.exe"},
        {L"\\\\server\\share\\\u0414.exe", "\\\\server\\share\\\xD0\x94.exe"},
        {L"\\\\?\\C:\\\u0414", "C:\\\xD0\x94"},
        {L"\\\\?\\C:\\", "C:\\"},  // a drive's root, as the final path of "C:\" comes
    };
    for (const auto& [system, expected] : cases) {
        EXPECT_EQ(fromSystemPath(system.c_str()), expected);
        EXPECT_EQ(fromSystemPath(system.data(), static_cast<int>(system.size())), expected);
    }
}

} // namespace
