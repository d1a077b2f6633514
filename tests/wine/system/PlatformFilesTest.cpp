// Files, folders and drives of the Win32 machine on Wine's real file system.
#include "tests/wine/system/WineTestSupport.h"
#include "win32/platform/Win32Drives.h"
#include "win32/platform/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using winetest::exists;
using winetest::readTextFile;
using winetest::writeTextFile;

// Copies a string's characters byte by byte, so test text can be passed to write() as raw bytes.
// An empty string gives an empty vector.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Fixture for the file-system tests. Each test starts with the folder named by dir present and a
// fresh Win32FileSystem. No TearDown removes anything.
class Win32FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder left by an earlier test or run counts as success, so SetUp fails only when the
        // folder cannot be made at all.
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    // Ends in a backslash so file names can be appended directly. Where a test passes dir alone,
    // it is a folder path with a trailing separator.
    const std::string dir = "C:\\files-test\\";
    win32::Win32FileSystem files;
};

TEST_F(Win32FileSystemTest, WrittenBytesReadBackAtAnyOffset) {
    // Larger than any single buffer the core uses, and not a round number.
    std::vector<std::uint8_t> data(300007);
    // iota on uint8_t wraps every 256 values from a start of 7, so a read from the wrong offset
    // shows. For example, data[123456] is (7 + 123456) mod 256 = 71.
    std::iota(data.begin(), data.end(), std::uint8_t{7});
    auto out = files.openWrite(dir + "data.bin");
    ASSERT_TRUE(out);
    // The boundary between the two writes is not a round number, and an empty write after them
    // must still succeed.
    ASSERT_TRUE(out->write({data.data(), 100000}));
    ASSERT_TRUE(out->write({data.data() + 100000, data.size() - 100000}));
    ASSERT_TRUE(out->write({}));
    ASSERT_TRUE(out->close());
    // A second close reports failure, so a file closes only once.
    EXPECT_FALSE(out->close());

    auto in = files.openRead(dir + "data.bin");
    ASSERT_TRUE(in);
    // The size is 300007, the sum of both writes.
    EXPECT_EQ(in->size(), data.size());
    std::vector<std::uint8_t> part(1000);
    // A read that lies wholly inside the file returns all 1000 bytes requested.
    ASSERT_EQ(in->readAt(123456, part), part.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin() + 123456));
    // Backwards, then a read that runs over the end is short.
    ASSERT_EQ(in->readAt(0, part), part.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
    // Starting 10 bytes before the end, only 10 of the 1000 bytes come back, and the last of them
    // is the file's last byte.
    EXPECT_EQ(in->readAt(data.size() - 10, part), 10u);
    EXPECT_EQ(part[9], data.back());
    // Starting past the end gives a count of 0 rather than an error.
    EXPECT_EQ(in->readAt(data.size() + 5, part), 0u);
}

TEST_F(Win32FileSystemTest, OpenWriteTruncatesAndTheFileCanBeReadWhileOpen) {
    // The old content is longer than the new, so a leftover tail would show if openWrite did not
    // truncate.
    ASSERT_TRUE(writeTextFile(dir + "t.txt", "a much longer old content"));
    auto out = files.openWrite(dir + "t.txt");
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write(bytesOf("new")));
    // Another reader (a copy of the file, say) is not locked out.
    auto in = files.openRead(dir + "t.txt");
    // EXPECT rather than ASSERT, so the writer is still closed and the content still checked if
    // this open fails.
    EXPECT_TRUE(in);
    ASSERT_TRUE(out->close());
    // Only "new" remains, so truncation happened when the file was opened.
    EXPECT_EQ(readTextFile(dir + "t.txt"), "new");
}

TEST_F(Win32FileSystemTest, OpeningFailsWhereThereIsNoFileOrFolder) {
    EXPECT_FALSE(files.openRead(dir + "missing.txt"));
    // Opening for writing does not create a missing parent folder.
    EXPECT_FALSE(files.openWrite(dir + "no-such-folder\\x.txt"));
    EXPECT_FALSE(files.openRead(dir)); // a folder is no file
}

TEST_F(Win32FileSystemTest, ListsTheFilesOfAFolder) {
    const std::string folder = dir + "listing\\";
    // The folder must be new here, since the first listing is expected to be empty.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    auto listing = files.listFiles(folder);
    ASSERT_TRUE(listing);
    // An existing empty folder gives an empty list, which differs from the failure result a
    // missing folder gives.
    EXPECT_TRUE(listing->empty());

    ASSERT_TRUE(writeTextFile(folder + "a.txt", "a"));
    ASSERT_TRUE(writeTextFile(folder + "Hidden.dat", "h"));
    // The hidden and system flags do not keep a file out of the listing.
    ASSERT_TRUE(SetFileAttributesA((folder + "Hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(CreateDirectoryA((folder + "Sub").c_str(), nullptr));
    ASSERT_TRUE(writeTextFile(folder + "Sub\\deeper.txt", "d"));
    // The same folder, named with and without a trailing backslash, must list the same.
    for (const std::string& name : {folder, dir + "listing"}) {
        listing = files.listFiles(name);
        ASSERT_TRUE(listing);
        // The listing's order is not checked, so it is sorted first. By byte order, the uppercase
        // "Hidden.dat" comes before "a.txt".
        std::sort(listing->begin(), listing->end());
        // Only files of this level appear: neither the subfolder Sub nor the file inside it is
        // listed.
        EXPECT_EQ(*listing, (std::vector<std::string>{"Hidden.dat", "a.txt"}));
    }
    EXPECT_FALSE(files.listFiles(dir + "no-such-folder"));
    // Listing a file instead of a folder fails.
    EXPECT_FALSE(files.listFiles(folder + "a.txt"));
    // A drive root can be listed; its contents are not checked.
    listing = files.listFiles("C:\\");
    ASSERT_TRUE(listing);
}

TEST_F(Win32FileSystemTest, AttributesTellKindAndFlags) {
    // A missing path gives an empty result, not a set of false flags.
    EXPECT_FALSE(files.attributes(dir + "missing"));
    auto folder = files.attributes(dir);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->directory);
    // The folder made by SetUp carries none of the flags.
    EXPECT_FALSE(folder->hidden || folder->system || folder->readOnly);

    ASSERT_TRUE(writeTextFile(dir + "plain.txt", "x"));
    auto plain = files.attributes(dir + "plain.txt");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->directory || plain->hidden || plain->system || plain->readOnly);

    ASSERT_TRUE(writeTextFile(dir + "flags.txt", "x"));
    ASSERT_TRUE(SetFileAttributesA((dir + "flags.txt").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
    auto flagged = files.attributes(dir + "flags.txt");
    ASSERT_TRUE(flagged);
    EXPECT_FALSE(flagged->directory);
    EXPECT_TRUE(flagged->hidden);
    EXPECT_TRUE(flagged->system);
    EXPECT_TRUE(flagged->readOnly);
    // Clears the flags again so the file does not stay behind read-only. The result is not
    // checked.
    SetFileAttributesA((dir + "flags.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32FileSystemTest, CopyKeepsOrReplacesAnExistingTarget) {
    ASSERT_TRUE(writeTextFile(dir + "from.txt", "source"));
    ASSERT_TRUE(writeTextFile(dir + "to.txt", "target"));
    // With true as the third argument, the copy fails when the target exists, and the target keeps
    // its content.
    EXPECT_FALSE(files.copyFile(dir + "from.txt", dir + "to.txt", true));
    EXPECT_EQ(readTextFile(dir + "to.txt"), "target");
    // With false, the existing target is overwritten.
    EXPECT_TRUE(files.copyFile(dir + "from.txt", dir + "to.txt", false));
    EXPECT_EQ(readTextFile(dir + "to.txt"), "source");
    EXPECT_TRUE(files.copyFile(dir + "from.txt", dir + "new.txt", true));
    EXPECT_EQ(readTextFile(dir + "new.txt"), "source");
    // A missing source fails and leaves no target behind.
    EXPECT_FALSE(files.copyFile(dir + "missing.txt", dir + "other.txt", false));
    EXPECT_FALSE(exists(dir + "other.txt"));
}

TEST_F(Win32FileSystemTest, MoveReplacesAnExistingTarget) {
    ASSERT_TRUE(writeTextFile(dir + "old.txt", "moved"));
    ASSERT_TRUE(writeTextFile(dir + "there.txt", "replaced"));
    // moveFile overwrites an existing target.
    EXPECT_TRUE(files.moveFile(dir + "old.txt", dir + "there.txt"));
    EXPECT_FALSE(exists(dir + "old.txt"));
    EXPECT_EQ(readTextFile(dir + "there.txt"), "moved");
    // After the first move the source is gone, so a second move of it fails.
    EXPECT_FALSE(files.moveFile(dir + "old.txt", dir + "again.txt"));
}

TEST_F(Win32FileSystemTest, CreateNewNeverOpensAnExistingName) {
    ASSERT_TRUE(writeTextFile(dir + "taken.tmp", "someone's"));
    // createNew refuses an existing name and leaves that file's content as it was.
    EXPECT_FALSE(files.createNew(dir + "taken.tmp"));
    EXPECT_EQ(readTextFile(dir + "taken.tmp"), "someone's");
    // A folder's name is refused too.
    EXPECT_FALSE(files.createNew(dir));
    auto out = files.createNew(dir + "fresh.tmp");
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write(bytesOf("mine")));
    // flush works on a file that was made new.
    EXPECT_TRUE(out->flush());
    EXPECT_TRUE(out->close());
    EXPECT_EQ(readTextFile(dir + "fresh.tmp"), "mine");
}

// A new file goes to its name as it closes, renamed through its open handle,
// only where nothing has that name; otherwise it keeps its own, whole.
TEST_F(Win32FileSystemTest, FileMadeNewClosesUnderAFreeNameOnly) {
    // A folder that occupies a target name; an earlier run may already have made it.
    ASSERT_TRUE(CreateDirectoryA((dir + "taken-folder").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // Each case gives the target name under dir, what taken.txt holds before the close (if
    // anything), and whether closeAs should rename.
    const struct {
        const char* to;
        const char* there;  // what the name holds before; nullptr: nothing
        bool renamed;
    } cases[] = {
        {"free.txt", nullptr, true},
        {"TAKEN.txt", "someone's", false},
        {"taken-folder", nullptr, false},
        {"no-such-folder\\x.txt", nullptr, false},
        // With "." and ".." parts: the folder they lead to is meant.
        {"sub\\..\\.\\dots.txt", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string to = dir + c.to;
        // Only the "TAKEN.txt" case writes taken.txt. That case expects no rename, so a name
        // differing only in letter case counts as taken.
        if (c.there) ASSERT_TRUE(writeTextFile(dir + "taken.txt", c.there));
        auto out = files.createNew(dir + "made.tmp");
        ASSERT_TRUE(out);
        ASSERT_TRUE(out->write(bytesOf("new bytes")));
        // renamed starts as the opposite of the expected value, so the check below proves closeAs
        // set it.
        bool renamed = !c.renamed;
        // closeAs succeeds in every case. Declining to rename is reported only through renamed,
        // not as a failure.
        EXPECT_TRUE(out->closeAs(to, renamed));
        EXPECT_EQ(renamed, c.renamed);
        if (c.renamed) {
            EXPECT_FALSE(exists(dir + "made.tmp"));
            // The dotted case is read back through the same path. Win32 path normalization removes
            // the "." and ".." parts, even though no folder named sub exists.
            EXPECT_EQ(readTextFile(dir + c.to), "new bytes");
            // The renamed file is deleted so each case starts from the same folder contents.
            EXPECT_TRUE(DeleteFileA(to.c_str()));
        } else {
            // When there is no rename, the bytes stay whole under the temporary name.
            EXPECT_EQ(readTextFile(dir + "made.tmp"), "new bytes");
            if (c.there) EXPECT_EQ(readTextFile(dir + "taken.txt"), c.there);
            // made.tmp must go, or createNew in the next case would be refused.
            EXPECT_TRUE(DeleteFileA((dir + "made.tmp").c_str()));
        }
    }
    // A file opened by name (not made new) is not open for renaming: it
    // closes where it is.
    auto out = files.openWrite(dir + "opened.txt");
    ASSERT_TRUE(out);
    // renamed starts true, so the false checked below must come from closeAs.
    bool renamed = true;
    EXPECT_TRUE(out->closeAs(dir + "elsewhere.txt", renamed));
    EXPECT_FALSE(renamed);
    EXPECT_TRUE(exists(dir + "opened.txt"));
    EXPECT_FALSE(exists(dir + "elsewhere.txt"));
}

TEST_F(Win32FileSystemTest, ReplaceIsARenameThatAReadOnlyTargetRefuses) {
    ASSERT_TRUE(writeTextFile(dir + "new.tmp", "decoded"));
    ASSERT_TRUE(writeTextFile(dir + "file.dat", "original"));
    // setReadOnly sets the same flag that attributes reports.
    ASSERT_TRUE(files.setReadOnly(dir + "file.dat", true));
    EXPECT_TRUE(files.attributes(dir + "file.dat")->readOnly);
    // replaceFile refuses a read-only target, and neither file changes.
    EXPECT_FALSE(files.replaceFile(dir + "new.tmp", dir + "file.dat"));
    EXPECT_EQ(readTextFile(dir + "file.dat"), "original");
    EXPECT_EQ(readTextFile(dir + "new.tmp"), "decoded");

    ASSERT_TRUE(files.setReadOnly(dir + "file.dat", false));
    EXPECT_FALSE(files.attributes(dir + "file.dat")->readOnly);
    // Once the flag is cleared, the replace moves new.tmp over file.dat and the source name is
    // gone.
    EXPECT_TRUE(files.replaceFile(dir + "new.tmp", dir + "file.dat"));
    EXPECT_EQ(readTextFile(dir + "file.dat"), "decoded");
    EXPECT_FALSE(exists(dir + "new.tmp"));
    // setReadOnly fails on a missing file.
    EXPECT_FALSE(files.setReadOnly(dir + "missing.dat", true));
}

TEST_F(Win32FileSystemTest, DeleteAndFolderOperations) {
    ASSERT_TRUE(writeTextFile(dir + "gone.txt", "x"));
    EXPECT_TRUE(files.deleteFile(dir + "gone.txt"));
    EXPECT_FALSE(exists(dir + "gone.txt"));
    // Deleting a file that is already gone fails.
    EXPECT_FALSE(files.deleteFile(dir + "gone.txt"));

    // One level only: a folder below a missing one cannot be made.
    EXPECT_FALSE(files.createDirectory(dir + "a\\b"));
    EXPECT_TRUE(files.createDirectory(dir + "a"));
    // Creating an existing folder fails here, unlike in the fixture's SetUp, which accepts that
    // case.
    EXPECT_FALSE(files.createDirectory(dir + "a"));
    // A trailing backslash is accepted when a folder is created.
    EXPECT_TRUE(files.createDirectory(dir + "a\\b\\"));
    ASSERT_TRUE(writeTextFile(dir + "a\\b\\f.txt", "x"));
    // removeDirectory does not remove a folder's contents; it fails while a file is inside.
    EXPECT_FALSE(files.removeDirectory(dir + "a\\b")); // not empty
    EXPECT_TRUE(files.deleteFile(dir + "a\\b\\f.txt"));
    EXPECT_TRUE(files.removeDirectory(dir + "a\\b"));
    // The parent can go only after its child.
    EXPECT_TRUE(files.removeDirectory(dir + "a"));
    EXPECT_FALSE(exists(dir + "a"));
}

// The links with-drives.sh made from the Linux side: a link to a folder
// (which Wine marks as a reparse point) and one to a file (which Wine shows
// as a plain file).
TEST_F(Win32FileSystemTest, LinksAreToldAndLeadToTheSameIdentity) {
    // This folder is not made here; the test only reads from it.
    const std::string links = "C:\\links-test\\";
    // identity gives an optional value, and two paths that reach the same object compare equal.
    const auto folder = files.identity(links + "Folder");
    const auto file = files.identity(links + "Folder\\file.txt");
    // Both values must exist, so the comparisons below compare real identities, not two empty
    // results.
    ASSERT_TRUE(folder && file);
    EXPECT_NE(folder, file);
    EXPECT_NE(files.identity(links), folder);
    // Letter case and a trailing backslash do not change an identity.
    EXPECT_EQ(files.identity("c:\\LINKS-TEST\\folder\\"), folder);
    // A link shares its target's identity, with or without a trailing separator. Paths that pass
    // through the link also lead to the target's objects.
    EXPECT_EQ(files.identity(links + "FolderLink"), folder);
    EXPECT_EQ(files.identity(links + "FolderLink\\"), folder);
    EXPECT_EQ(files.identity(links + "FolderLink\\file.txt"), file);
    EXPECT_EQ(files.identity(links + "FileLink.txt"), file);
    // A missing path has no identity.
    EXPECT_EQ(files.identity(links + "missing"), std::nullopt);
    EXPECT_TRUE(files.identity("C:\\"));
    // A drive root has an identity of its own, distinct from that of a folder under it.
    EXPECT_NE(files.identity("C:\\"), files.identity("C:\\windows"));

    // Each case pairs a path with whether isLink should report that path itself as a link.
    struct Case {
        std::string path;
        bool link;
    };
    for (const auto& c : std::vector<Case>{{links + "FolderLink", true},
                                           {links + "FolderLink\\", true},
                                           {"c:\\links-test\\folderlink", true},
                                           {links + "FileLink.txt", true},
                                           {links + "Folder", false},
                                           {links + "Folder\\file.txt", false},
                                           // The name itself is no link, only a folder on its way.
                                           {links + "FolderLink\\file.txt", false},
                                           {links + "missing", false},
                                           {"C:\\links-test", false},
                                           {"C:\\", false},
                                           {"C:\\windows\\system32", false}}) {
        // Streaming the path names the case that failed.
        EXPECT_EQ(files.isLink(c.path), c.link) << c.path;
    }
}

// ---------------------------------------------------------------- names in any script, at any depth

// What the system holds under a path, looked up in the literal form from
// the compiler's own wide text: the check does not go through the
// conversion under test.
DWORD attributesOf(const std::wstring& path) { return GetFileAttributesW((L"\\\\?\\" + path).c_str()); }

std::string readWide(const std::wstring& path) {
    return winetest::readAndClose(CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
}

// A path in UTF-8 for the machine and in UTF-16 for the checks.
struct BothPaths {
    // The same path in both encodings; the checks mean something only if both forms name the same
    // characters.
    std::string utf8;
    std::wstring utf16;
    // Joins two paths with one backslash in both encodings, so a / b gives "a\b".
    BothPaths operator/(const BothPaths& name) const { return {utf8 + "\\" + name.utf8, utf16 + L"\\" + name.utf16}; }
};

// Concatenates the word the given number of times, with no separator; zero times gives empty
// paths.
BothPaths repeated(const BothPaths& word, int times) {
    BothPaths out;
    for (int i = 0; i < times; ++i) out.utf8 += word.utf8, out.utf16 += word.utf16;
    return out;
}

// Every call of the machine on a tree deeper than MAX_PATH whose names are
// Cyrillic, Greek, Chinese and emoji (beyond the Basic Multilingual Plane).
TEST_F(Win32FileSystemTest, EveryCallTakesNamesInAnyScriptAtAnyDepth) {
    // Each word pairs its UTF-8 bytes with the same characters written as a wide literal.
    const BothPaths words[] = {
        {"\xD0\x94\xD0\xBE\xD0\xBA", L"\u0414\u043E\u043A"},  // Cyrillic
        {"\xCE\x88\xCE\xB3\xCE\xB3", L"\u0388\u03B3\u03B3"},  // Greek
        {"\xE6\x96\x87\xE4\xBB\xB6", L"\u6587\u4EF6"},        // Chinese
        {"\xF0\x9F\x93\x81", L"\U0001F4C1"},                  // a folder emoji: two UTF-16 units
    };
    // base lies under the fixture's folder. It is written out in both forms because dir exists in
    // UTF-8 only.
    const BothPaths base{"C:\\files-test\\deep", L"C:\\files-test\\deep"};
    std::vector<BothPaths> levels{base};
    // Adds ten levels below base. Each level is one name made of a word repeated 14 times, with
    // the four words taken in turn.
    for (int i = 0; i < 10; ++i) levels.push_back(levels.back() / repeated(words[i % 4], 14));
    const BothPaths folder = levels.back();
    // Worked through: 18 units for base, plus 10 backslashes, plus 14 × (3+3+2+2+3+3+2+2+3+3)
    // units for the names, gives 392 units, well beyond MAX_PATH.
    ASSERT_GT(folder.utf16.size(), 360u);

    // The levels are made one at a time, parent first, because createDirectory makes only one
    // level. Each is checked through the wide call.
    for (const BothPaths& level : levels) {
        ASSERT_TRUE(files.createDirectory(level.utf8)) << level.utf16.size() << " units";
        EXPECT_NE(attributesOf(level.utf16) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    }
    EXPECT_TRUE(files.attributes(folder.utf8)->directory);

    // The file name mixes two scripts and contains a blank.
    const BothPaths file = folder / BothPaths{"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB \xF0\x9F\x98\x80.txt",
                                              L"\u0424\u0430\u0439\u043B \U0001F600.txt"};
    auto out = files.openWrite(file.utf8);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write(bytesOf("deep content")));
    ASSERT_TRUE(out->flush());
    ASSERT_TRUE(out->close());
    // Read back through the wide call, so the check does not depend on the conversion under test.
    EXPECT_EQ(readWide(file.utf16), "deep content");
    auto in = files.openRead(file.utf8);
    ASSERT_TRUE(in);
    std::vector<std::uint8_t> back(in->size());
    // 12 is the length of "deep content". back was sized from size(), so this one read fills it.
    EXPECT_EQ(in->readAt(0, back), 12u);
    EXPECT_EQ(std::string(back.begin(), back.end()), "deep content");
    // Closes the reader before the file is copied, moved and replaced below.
    in.reset();
    // listFiles gives bare names in UTF-8: the file's path with the folder and its backslash cut
    // off.
    EXPECT_EQ(files.listFiles(folder.utf8), std::vector<std::string>{file.utf8.substr(folder.utf8.size() + 1)});

    const BothPaths copy = folder / BothPaths{"\xE5\x89\xAF\xE6\x9C\xAC.txt", L"\u526F\u672C.txt"};
    const BothPaths moved = folder / BothPaths{"\xCE\xB1.txt", L"\u03B1.txt"};
    ASSERT_TRUE(files.copyFile(file.utf8, copy.utf8, true));
    EXPECT_EQ(readWide(copy.utf16), "deep content");
    ASSERT_TRUE(files.moveFile(copy.utf8, moved.utf8));
    // INVALID_FILE_ATTRIBUTES means nothing is left at the copy's old name.
    EXPECT_EQ(attributesOf(copy.utf16), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(files.setReadOnly(moved.utf8, true));
    EXPECT_NE(attributesOf(moved.utf16) & FILE_ATTRIBUTE_READONLY, 0u);
    // The read-only refusal of replaceFile also holds at this depth.
    EXPECT_FALSE(files.replaceFile(file.utf8, moved.utf8));
    ASSERT_TRUE(files.setReadOnly(moved.utf8, false));
    ASSERT_TRUE(files.replaceFile(file.utf8, moved.utf8));
    // The source name is gone, and moved now holds the source's content.
    EXPECT_EQ(attributesOf(file.utf16), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(readWide(moved.utf16), "deep content");
    // createNew succeeds on the freed name and then fails once the name is taken. The first
    // returned writer is dropped at once.
    EXPECT_TRUE(files.createNew(file.utf8));
    EXPECT_FALSE(files.createNew(file.utf8));
    // A new file renamed as it closes, deep down, by the long form of its name.
    const BothPaths placed = folder / BothPaths{"\xCE\xB2.txt", L"\u03B2.txt"};
    // The temporary name is the target name plus ".tmp", so both sit in the same deep folder.
    auto made = files.createNew(placed.utf8 + ".tmp");
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->write(bytesOf("placed")));
    // renamed starts false, so a true result below comes from closeAs.
    bool renamed = false;
    EXPECT_TRUE(made->closeAs(placed.utf8, renamed));
    EXPECT_TRUE(renamed);
    EXPECT_EQ(readWide(placed.utf16), "placed");
    EXPECT_TRUE(files.deleteFile(placed.utf8));

    // Removal, deepest first, leaves nothing.
    EXPECT_TRUE(files.deleteFile(file.utf8));
    // file.utf8 now holds the empty file from createNew, and moved holds the replaced content;
    // both must go before the folders can be removed.
    EXPECT_TRUE(files.deleteFile(moved.utf8));
    // Reverse order leaves each folder empty when it is removed. base itself goes last.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        EXPECT_TRUE(files.removeDirectory(level->utf8)) << level->utf16.size() << " units";
    // Nothing of base remains.
    EXPECT_EQ(attributesOf(base.utf16), INVALID_FILE_ATTRIBUTES);
}

// A path that is no UTF-8 (a code page 1252 name from an old script) fails
// every call; nothing is made under another name.
TEST_F(Win32FileSystemTest, APathThatIsNoUtf8FailsEveryCallAndMakesNothing) {
    // Only the last name is not UTF-8. The folder it sits in is real, so each failure comes from
    // the name, not from a missing parent.
    const std::string name = dir + "cp1252\\Caf\xE9";
    ASSERT_TRUE(CreateDirectoryA((dir + "cp1252").c_str(), nullptr));
    ASSERT_TRUE(writeTextFile(dir + "cp1252\\plain.txt", "plain"));
    EXPECT_FALSE(files.attributes(name));
    EXPECT_FALSE(files.openWrite(name));
    EXPECT_FALSE(files.createNew(name));
    EXPECT_FALSE(files.openRead(name));
    EXPECT_FALSE(files.createDirectory(name));
    // Copy and move fail even though their source is valid, because only the target name is bad.
    EXPECT_FALSE(files.copyFile(dir + "cp1252\\plain.txt", name, false));
    EXPECT_FALSE(files.moveFile(dir + "cp1252\\plain.txt", name));
    EXPECT_FALSE(files.listFiles(name));
    // lastError, read after the failed listFiles, gives Other.
    EXPECT_EQ(files.lastError(), platform::FileError::Other);
    // The folder still holds only plain.txt, so none of the calls made anything in it.
    EXPECT_EQ(files.listFiles(dir + "cp1252"), std::vector<std::string>{"plain.txt"});
    // The folder itself is still a directory after all the failed calls.
    EXPECT_EQ(attributesOf(L"C:\\files-test\\cp1252") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    WIN32_FIND_DATAW found{};
    // A wide search for any name starting with "Caf" would catch a file or folder made under a
    // converted form of the bad name.
    const HANDLE search = FindFirstFileW(L"C:\\files-test\\cp1252\\Caf*", &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "made under another name";
    // The search handle is closed only if a search was opened.
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// ---------------------------------------------------------------- drives

TEST(Win32DrivesTest, SystemDriveIsFixedWithFreeSpace) {
    win32::Win32Drives drives;
    EXPECT_EQ(drives.driveType("C:\\"), DRIVE_FIXED);
    // bytes starts at 0, so the check below shows that the query filled it.
    std::uint64_t bytes = 0;
    EXPECT_EQ(drives.freeBytesAvailable("C:\\", bytes), platform::FreeSpaceQuery::Ok);
    EXPECT_GT(bytes, 0u);
    std::uint32_t sectorBytes = 0, sectors = 0, clusters = 0;
    // All three outputs must be positive on the system drive.
    ASSERT_TRUE(drives.diskFreeSpace("C:\\", sectorBytes, sectors, clusters));
    EXPECT_GT(sectorBytes, 0u);
    EXPECT_GT(sectors, 0u);
    EXPECT_GT(clusters, 0u);
}

// The drives that with-drives.sh maps.
TEST(Win32DrivesTest, MappedDrivesReportTheirKind) {
    win32::Win32Drives drives;
    // These drive letters are set up outside this test, one for each kind of drive.
    EXPECT_EQ(drives.driveType("R:\\"), DRIVE_CDROM);
    EXPECT_EQ(drives.driveType("S:\\"), DRIVE_REMOVABLE);
    EXPECT_EQ(drives.driveType("T:\\"), DRIVE_REMOTE);
    EXPECT_EQ(drives.driveType("U:\\"), DRIVE_RAMDISK);
    // A lowercase drive letter gives the same type.
    EXPECT_EQ(drives.driveType("t:\\"), DRIVE_REMOTE);
    std::uint64_t bytes = 0;
    // The free-space query also works on the drive of type DRIVE_REMOTE.
    EXPECT_EQ(drives.freeBytesAvailable("T:\\", bytes), platform::FreeSpaceQuery::Ok);
    EXPECT_GT(bytes, 0u);
}

TEST(Win32DrivesTest, MissingOrEmptyRootHasNoTypeAndNoSpace) {
    win32::Win32Drives drives;
    // An unmapped letter and an empty string are both treated as a missing root.
    for (const std::string root : {"Q:\\", ""}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(drives.driveType(root), DRIVE_NO_ROOT_DIR);
        // bytes starts at 99, so the check shows that a failed query resets it to 0.
        std::uint64_t bytes = 99;
        EXPECT_EQ(drives.freeBytesAvailable(root, bytes), platform::FreeSpaceQuery::Failed);
        EXPECT_EQ(bytes, 0u);
        // Only the false result is checked here, not what the outputs hold afterwards.
        std::uint32_t sectorBytes = 1, sectors = 1, clusters = 1;
        EXPECT_FALSE(drives.diskFreeSpace(root, sectorBytes, sectors, clusters));
    }
}

} // namespace
