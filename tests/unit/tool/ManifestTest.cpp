// The manifest's helpers: file patterns and the Apps & Features entry's id.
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
             {"a?c", "a\u00e9c", true},  // "?" is one character, however many bytes
             {"a??c", "a\u00e9c", false},
             {"?.txt", "\U0001F600.txt", true},
             {"*\u00e9.txt", "caf\u00e9.txt", true},
             {"\u00c9*", "\u00e9t\u00e9", false},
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
