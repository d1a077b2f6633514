// Where extract may write: every target a pack names lands below the output
// directory or is refused, whatever hostile path it holds.
#include "tool/OutputPlace.h"
#include "tests/unit/tool/ToolFolderFixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct PlaceCase {
    const char* target;
    const char* place; // nullptr: refused
};

TEST(OutputPlace, TargetsLandBelowTheDirectoryOrAreRefused) {
    const PlaceCase cases[] = {
        // placeholders, drives, roots and shares become the first folder
        {"%userdir%\\bin\\app.exe", "userdir/bin/app.exe"},
        {"?\\user.txt", "userdir/user.txt"},
        {"C:\\Windows\\x.dll", "C/Windows/x.dll"},
        {"c:relative.txt", "C/relative.txt"},
        {"\\boot.ini", "root/boot.ini"},
        {"/etc/passwd", "etc/passwd"},
        {"\\\\server\\share\\f.txt", "unc/server/share/f.txt"},
        {"plain.txt", "plain.txt"},
        {"a\\.\\b.txt", "a/b.txt"},
        {"a.b\\c.d.txt", "a.b/c.d.txt"},
        {"CONSOLE.txt", "CONSOLE.txt"},
        {"COM10", "COM10"},
        {"LPT", "LPT"},
        // no file named
        {"", nullptr},
        {"%userdir%\\", nullptr},
        {"%userdir%\\sub\\", nullptr},
        {"dir/", nullptr},
        {"C:", nullptr},
        {"\\\\", nullptr},
        {".", nullptr},
        // a step up, however spelt
        {"..", nullptr},
        {"..\\x.txt", nullptr},
        {"%userdir%\\..\\..\\..\\escape.txt", nullptr},
        {"a/../../x.txt", nullptr},
        {"C:\\..\\x.txt", nullptr},
        {"\\\\server\\..\\..\\x.txt", nullptr},
        // names Windows shortens: trailing dots and spaces (".. " is a step up there)
        {".. \\x.txt", nullptr},
        {"...\\x.txt", nullptr},
        {"a\\x.txt.", nullptr},
        {"a\\x.txt ", nullptr},
        {"dir. \\x.txt", nullptr},
        // streams and drive letters below the top
        {"file.txt:stream", nullptr},
        {"a\\file.txt::$DATA", nullptr},
        {"a\\C:\\x.txt", nullptr},
        {"\\\\?\\C:\\x.txt", nullptr},
        {"\\\\.\\C:\\x.txt", nullptr},
        // devices, with any extension or case
        {"CON", nullptr},
        {"nul", nullptr},
        {"a\\NUL.txt", nullptr},
        {"PRN", nullptr},
        {"aux.log", nullptr},
        {"COM1", nullptr},
        {"lpt9.txt", nullptr},
        {"COM0", nullptr},
        {"com\u00b9.txt", nullptr},
        {"LPT\xC2\xB3", nullptr},
        {"CON \\x.txt", nullptr},
        {"conin$", nullptr},
        {"CONOUT$", nullptr},
        {"\\\\.\\NUL", nullptr},
    };
    for (const auto& c : cases) {
        const auto place = tool::outputPlace(c.target);
        if (c.place == nullptr) {
            EXPECT_FALSE(place) << '"' << c.target << "\" gave " << (place ? place->string() : "");
        } else {
            ASSERT_TRUE(place) << '"' << c.target << "\" was refused";
            EXPECT_EQ(place->generic_string(), c.place) << c.target;
        }
    }
}

struct InsideCase {
    const char* base;
    const char* p;
    bool inside;
};

TEST(OutputPlace, InsideMeansStrictlyBelow) {
    const InsideCase cases[] = {
        {"/out", "/out/a", true},     {"/out/", "/out/a/b", true}, {"/out", "/out", false},
        {"/out", "/outer/a", false},  {"/out", "/", false},        {"/out", "/out/../x", false},
        {"/out", "/out/./a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(tool::inside(c.base, c.p), c.inside) << c.base << " " << c.p;
}

struct OutputPlaceDirectories : tooltest::ToolFolderFixture {
    OutputPlaceDirectories() : ToolFolderFixture("output-place") {}
    void SetUp() override {
        ToolFolderFixture::SetUp();
        fs::create_directories(dir / "out");
        fs::create_directories(dir / "elsewhere");
        outputDir = fs::canonical(dir / "out");
    }
    fs::path outputDir;
};

TEST_F(OutputPlaceDirectories, DirectoriesAreMadeBelowTheOutputDirectory) {
    const auto target = tool::makeDirectoriesFor(outputDir, "userdir/bin/app.exe");
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, outputDir / "userdir" / "bin" / "app.exe");
    EXPECT_TRUE(fs::is_directory(outputDir / "userdir" / "bin"));
    EXPECT_FALSE(fs::exists(*target)); // only the folders are made
}

TEST_F(OutputPlaceDirectories, LinksOutOfTheDirectoryAreNotFollowed) {
    // a folder link that leads out, a file link that leads out, a file where a folder should be
    fs::create_directory_symlink(dir / "elsewhere", outputDir / "away");
    write("elsewhere/victim.txt", "v");
    fs::create_symlink(dir / "elsewhere" / "victim.txt", outputDir / "victim.txt");
    writeIn(outputDir, "file", "f");
    // a link that stays inside is fine
    fs::create_directories(outputDir / "real");
    fs::create_directory_symlink(outputDir / "real", outputDir / "alias");

    EXPECT_FALSE(tool::makeDirectoriesFor(outputDir, "away/x.txt"));
    EXPECT_FALSE(tool::makeDirectoriesFor(outputDir, "away/deeper/x.txt"));
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "deeper"));
    EXPECT_FALSE(tool::makeDirectoriesFor(outputDir, "victim.txt"));
    EXPECT_FALSE(tool::makeDirectoriesFor(outputDir, "file/x.txt"));
    const auto aliased = tool::makeDirectoriesFor(outputDir, "alias/x.txt");
    ASSERT_TRUE(aliased);
    EXPECT_EQ(*aliased, outputDir / "alias" / "x.txt");
}

} // namespace
