// The manifest's helpers: file patterns and the Windows code page.
#include "tool/manifest/Manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

TEST(GlobMatch, PatternsChooseFilesByRelativePath) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    for (const auto& c : std::vector<Case>{
             {"*.txt", "a.txt", true},
             {"*.txt", "sub/a.txt", false},  // * stays inside one name
             {"**/*.txt", "a.txt", true},    // ** may be no folder at all
             {"**/*.txt", "sub/deeper/a.txt", true},
             {"sub/**", "sub/x/y.bin", true},
             {"sub/**", "subway/y.bin", false},
             {"**", "any/thing", true},
             {"a?c", "abc", true},
             {"a?c", "a/c", false},
             {"a*b*c", "aXbYbZc", true},
             {"a*b*c", "aXbYbZ", false},
             {"docs/**/draft-*", "docs/draft-1.txt", true},
             {"docs/**/draft-*", "docs/x/y/draft-1.txt", true},
             {"*.TXT", "a.txt", false},  // names compare as they are written
             {"", "a", false},
         }) {
        EXPECT_EQ(manifest::GlobMatch(c.pattern, c.path), c.matches) << c.pattern << " ~ " << c.path;
    }
}

// Many "**" parts against a deep path: each way of splitting the path is
// tried once, so the answer comes (it used to take longer than any build).
TEST(GlobMatch, ManyGlobstarsEndQuickly) {
    std::string pattern, deep;
    for (int i = 0; i < 300; ++i) pattern += "**/a/";
    for (int i = 0; i < 40; ++i) deep += "a/";
    EXPECT_FALSE(manifest::GlobMatch(pattern + "x.txt", deep + "y.txt"));
    EXPECT_TRUE(manifest::GlobMatch("**/a/**/a/**/y.txt", deep + "y.txt"));
}

TEST(Utf8ToWindows1252, WesternTextConvertsAndOtherTextIsRefused) {
    EXPECT_EQ(manifest::Utf8ToWindows1252("plain ASCII"), "plain ASCII");
    EXPECT_EQ(manifest::Utf8ToWindows1252("Caf\u00e9 \u00ff \u00a0"), "Caf\xE9 \xFF \xA0");
    EXPECT_EQ(manifest::Utf8ToWindows1252("\u20ac \u201cq\u201d \u2122 \u0178"), "\x80 \x93q\x94 \x99 \x9F");
    for (const char* refused : {"\u2192", "\u4e2d", "\U0001F600", "\u0081", "\xC3", "\xE9t\xE9", "\xC0\x80"})
        EXPECT_EQ(manifest::Utf8ToWindows1252(refused), std::nullopt) << refused;
}

// The Apps & Features entry's key name: given, or made from the name.
TEST(ManifestId, GivenOrFromTheName) {
    const auto folder = std::filesystem::temp_directory_path() / ("manifest-id-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "app.exe") << "MZ";
    struct Case {
        std::string application;  // the [application] table's lines
        std::string id;
    };
    for (const auto& c : std::vector<Case>{
             {"name = \"Harbour Demo\"", "HarbourDemo"},
             {"name = \"Caf\u00e9 2.0 (beta)\"", "Caf2.0beta"},
             {"name = \"My_App-3\"", "My_App-3"},
             {"name = \"\u00e9\u00e8 !\"", "Application"},
             {"name = \"Harbour Demo\"\nid = \"Harbour Demo {1}\"", "Harbour Demo {1}"},
         }) {
        SCOPED_TRACE(c.application);
        const auto loaded = manifest::Manifest_Parse(
            "[application]\n" + c.application + "\n[[files]]\nsource = \"app.exe\"\ntarget = '%userdir%\\'\n",
            folder / "app.toml");
        ASSERT_TRUE(loaded.manifest) << (loaded.errors.empty() ? "" : loaded.errors.front());
        EXPECT_EQ(loaded.manifest->id, c.id);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
