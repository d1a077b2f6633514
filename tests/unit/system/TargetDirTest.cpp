/*
 * Runs TargetDir_Validate, Directory_CreateRecursive and Folder_Browse against an in-memory
 * machine with a floppy, a CD drive, a RAM disk, a network share and a hard disk D. Validation
 * appends a backslash to the typed path, then checks its form, forbidden characters, drive type,
 * roots, dot steps and device names, showing one refusal message on failure. A missing folder is
 * offered for creation and an existing one for overwriting, each through one Yes/No question.
 * Directory creation tracks its nesting in a DirectoryCreationDepth that must be back at zero
 * after every call, and can append the levels it made to a caller's list.
 */
#include "shared/system/DirectoryCreation.h"
#include "shared/system/FolderBrowse.h"
#include "shared/system/TargetDir.h"

#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

const std::string kForbidden = "A directory name must not contain the following chars:\n<|>\"/*?";
const std::string kDrive = "Sorry, you can install on a hard disk, floppy or network drive only !";

// The invalid-path message quotes the path with the backslash validation appended, so "C" appears
// as "C\".
std::string notValid(const std::string& path) {
    return "Sorry, " + path +
           " is not a valid directory !\nPossible errors could be:\n-the drive name is invalid\n-the drive is "
           "write-protected\n-you have no write access for the drive\nPlease enter an other installation directory.";
}
std::string askCreate(const std::string& path) {
    return "The directory '" + path + "' does not exist, do you want Setup to create it ?";
}
std::string askOverwrite(const std::string& path) {
    return "The directory '" + path +
           "' already exists. When installing there files may be overwritten, do you want to continue ?";
}

class TargetDirTest : public ::testing::Test {
protected:
    TargetDirTest() {
        // As the cases below show, A is a floppy, R a CD drive and M a RAM disk. Only A, D and the
        // share also exist as directories.
        m.drives.drives["A:\\"] = {2, 1440 * 1024, true};
        m.drives.drives["R:\\"] = {5, 0, true};
        m.drives.drives["M:\\"] = {6, 0, true};
        m.drives.drives["\\\\SRV\\SHARE"] = {4, 0, true};  // keyed as the fake spells a share root
        m.files.addDirectory("A:\\");
        m.files.addDirectory("D:\\Existing");
        m.drives.drives["D:\\"] = {3, 0, true};
        m.files.addDirectory("\\\\SRV\\SHARE");
    }

    // Queues the answers for any Yes/No question and clears earlier messages, so texts() sees this
    // call only. It also checks that the depth counter returned to zero.
    bool validate(const std::string& path, std::vector<MessageResult> answers = {}) {
        m.messages.answers.assign(answers.begin(), answers.end());
        m.messages.shown.clear();
        auto machine = m.machine();
        bool ok = TargetDir_Validate(machine, depth, path);
        EXPECT_EQ(depth.value, 0);
        return ok;
    }

    // Collects the shown texts, checking that each has the Setup title and the icon for its
    // buttons: a question mark for Yes/No, an exclamation mark otherwise.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& s : m.messages.shown) {
            t.push_back(s.text);
            EXPECT_EQ(s.title, "Setup");
            EXPECT_EQ(s.icon, s.buttons == MessageButtons::YesNo ? MessageIcon::Question : MessageIcon::Exclamation);
        }
        return t;
    }

    fakes::MemoryMachine m;
    DirectoryCreationDepth depth;
};

TEST_F(TargetDirTest, RejectionsShowOneMessage) {
    struct Case {
        std::string path;
        std::string message;
    };
    // Each case must be refused with exactly this one message and no question.
    for (const auto& c : std::vector<Case>{
             {"C", notValid("C\\")},            // form: no ":\" and no "\\"
             {"", notValid("\\")},
             {"C:/x", notValid("C:/x\\")},     // ":/" is not ":\"
             {"C:\\a/b", kForbidden},
             {"C:\\a*b", kForbidden},
             {"C:\\a?b\\", kForbidden},
             {"C:\\a<b", kForbidden},
             {"C:\\a\"b", kForbidden},
             {"R:\\Demo", kDrive},              // cdrom
             {"M:\\Demo", kDrive},              // ramdisk
             {"Q:\\Demo", kDrive},              // no such drive: "ERROR"
             {"\\\\srv\\", kDrive},             // no share root
             // A root is every other program's home, not a folder of its own.
             {"C:", notValid("C:\\")},
             {"d:\\", notValid("d:\\")},
             {"\\\\srv\\share", notValid("\\\\srv\\share\\")},
             // Steps in place or up: the log would name another folder than the files'.
             {"D:\\Existing\\..\\App", notValid("D:\\Existing\\..\\App\\")},
             {"D:\\.\\App", notValid("D:\\.\\App\\")},
             {"D:\\App\\..", notValid("D:\\App\\..\\")},
             // Device names, with an extension or blanks too.
             {"D:\\Apps\\CON", notValid("D:\\Apps\\CON\\")},
             {"D:\\nul.txt\\App", notValid("D:\\nul.txt\\App\\")},
             {"D:\\Apps\\com1 ", notValid("D:\\Apps\\com1 \\")},
             {"D:\\Apps\\LPT\u00b2.log", notValid("D:\\Apps\\LPT\u00b2.log\\")},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(validate(c.path));
        EXPECT_EQ(texts(), std::vector<std::string>{c.message});
    }
}

TEST_F(TargetDirTest, ColonAndBackslashPassTheCharacterCheck) {
    // A colon inside a name passes the character check, so the path reaches the create question,
    // and answering No returns false.
    EXPECT_FALSE(validate("C:\\a:b", {MessageResult::No}));
    EXPECT_EQ(texts(), std::vector<std::string>{askCreate("C:\\a:b\\")});
}

TEST_F(TargetDirTest, MissingDirectoryIsCreatedLevelByLevelAfterOneYes) {
    // One Yes creates all three missing levels.
    EXPECT_TRUE(validate("D:\\new\\sub\\deeper", {MessageResult::Yes}));
    EXPECT_EQ(texts(), std::vector<std::string>{askCreate("D:\\new\\sub\\deeper\\")});
    EXPECT_TRUE(m.files.isDirectory("D:\\new\\sub\\deeper"));

    // The answer No creates nothing and shows nothing more.
    EXPECT_FALSE(validate("D:\\other", {MessageResult::No}));
    EXPECT_EQ(texts(), std::vector<std::string>{askCreate("D:\\other\\")});
    EXPECT_FALSE(m.files.isDirectory("D:\\other"));
}

TEST_F(TargetDirTest, ExistingDirectoryAsksToOverwrite) {
    // An existing folder, with or without a trailing backslash, is asked about once, and the
    // answer decides the result.
    EXPECT_TRUE(validate("D:\\Existing", {MessageResult::Yes}));
    EXPECT_EQ(texts(), std::vector<std::string>{askOverwrite("D:\\Existing\\")});
    EXPECT_FALSE(validate("D:\\Existing\\", {MessageResult::No}));
    EXPECT_EQ(texts(), std::vector<std::string>{askOverwrite("D:\\Existing\\")});
}

// Names that only look like the refused ones are folders like any other.
TEST_F(TargetDirTest, NamesCloseToRefusedOnesAreAccepted) {
    // Each of these passes and is created after the Yes: leading dots, names that only begin with
    // a device name, COM10 and a bare LPT.
    for (const std::string path : {"D:\\...App", "D:\\.hidden", "D:\\Console", "D:\\COM10", "D:\\LPT",
                                   "D:\\Apps\\nul-app", "\\\\srv\\share\\x"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(validate(path, {MessageResult::Yes}));
        EXPECT_TRUE(m.files.isDirectory(path));
    }
}

// A folder typed on page 3 or given by /D= may be named in any script
// (texts are UTF-8): only the characters Windows refuses are checked.
TEST_F(TargetDirTest, FoldersInAnyScriptAreAccepted) {
    // Each path gets only the create question, quoted with a trailing backslash, and exists
    // afterwards.
    for (const std::string path : {
             "D:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b\\\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442",
             "D:\\\u0395\u03c6\u03b1\u03c1\u03bc\u03bf\u03b3\u03ad\u03c2",
             "D:\\Uygulamalar\\\u015eirket \u0130\u00e7in",
             "D:\\\u05ea\u05d5\u05db\u05e0\u05d9\u05d5\u05ea",
             "D:\\\u0627\u0644\u0628\u0631\u0627\u0645\u062c",
             "D:\\\u7a0b\u5e8f\\\u5e94\u7528",
             "D:\\\u30d7\u30ed\u30b0\u30e9\u30e0",
             "D:\\\ud504\ub85c\uadf8\ub7a8",
             "D:\\\U0001F600 Apps",
             "D:\\\uff23\uff2f\uff2e", // full-width letters: no device name
             "\\\\srv\\share\\Caf\u00e9",
         }) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(validate(path, {MessageResult::Yes}));
        EXPECT_EQ(texts(), std::vector<std::string>{askCreate(path + "\\")});
        EXPECT_TRUE(m.files.isDirectory(path));
    }
}

TEST_F(TargetDirTest, FloppyAndShareAreAccepted) {
    EXPECT_TRUE(validate("A:\\Demo", {MessageResult::Yes}));
    EXPECT_TRUE(m.files.isDirectory("A:\\Demo"));
    EXPECT_TRUE(validate("\\\\srv\\share\\app\\", {MessageResult::Yes}));
    EXPECT_TRUE(m.files.isDirectory("\\\\srv\\share\\app"));
}

TEST_F(TargetDirTest, DirectoryThatCannotBeCreatedGivesTheInvalidMessage) {
    m.files.protect("D:\\");
    EXPECT_FALSE(validate("D:\\new\\sub", {MessageResult::Yes}));
    EXPECT_EQ(texts(), (std::vector<std::string>{askCreate("D:\\new\\sub\\"), notValid("D:\\new\\sub\\")}));
}

// A chain of folders made before a deeper level failed is not left behind
// (nor reported as made), while what existed before stays.
TEST_F(TargetDirTest, LevelsMadeBeforeAFailureGoAgain) {
    // Protecting c lets a and b be made before c fails; validation then removes b and a again and
    // reports neither.
    m.files.protect("D:\\Existing\\a\\b\\c");
    m.messages.answers = {MessageResult::Yes};
    std::vector<std::string> created;
    auto machine = m.machine();
    EXPECT_FALSE(TargetDir_Validate(machine, depth, "D:\\Existing\\a\\b\\c\\d", &created));
    EXPECT_TRUE(created.empty());
    EXPECT_FALSE(m.files.isDirectory("D:\\Existing\\a"));
    EXPECT_TRUE(m.files.isDirectory("D:\\Existing"));
}

// The levels a validation made are handed back, parents first, so that the
// installation can record which folders are its own.
TEST_F(TargetDirTest, ReportsTheLevelsItCreated) {
    struct Case {
        std::string path;
        MessageResult answer;
        bool ok;
        std::vector<std::string> created;
    };
    for (const auto& c : std::vector<Case>{{"D:\\new\\sub", MessageResult::Yes, true, {"D:\\new\\", "D:\\new\\sub\\"}},
                                           {"D:\\Existing\\App\\", MessageResult::Yes, true, {"D:\\Existing\\App\\"}},
                                           {"D:\\Existing", MessageResult::Yes, true, {}},
                                           {"D:\\declined\\App", MessageResult::No, false, {}}}) {
        SCOPED_TRACE(c.path);
        m.messages.answers = {c.answer};
        // The list starts with an earlier entry, so the test shows that new levels are appended
        // after it, parents first, each ending in a backslash.
        std::vector<std::string> created = {"C:\\Earlier\\"};
        auto machine = m.machine();
        EXPECT_EQ(TargetDir_Validate(machine, depth, c.path, &created), c.ok);
        std::vector<std::string> expected = {"C:\\Earlier\\"};  // appended to, never cleared
        expected.insert(expected.end(), c.created.begin(), c.created.end());
        EXPECT_EQ(created, expected);
    }
}

TEST(DirectoryCreation, RecordsTheLevelsItMadeEvenWhenALowerOneFails) {
    fakes::MemoryMachine m;
    m.files.addDirectory("C:\\p");
    m.files.protect("C:\\p\\q\\r");
    m.files.addFile("C:\\file", "x");
    DirectoryCreationDepth depth;
    auto machine = m.machine();
    struct Case {
        std::string path;
        bool ok;
        std::vector<std::string> created;
    };
    // Unlike validation, plain creation keeps and reports q even though r then failed. A file in
    // the way, a missing drive or an existing path report nothing.
    for (const auto& c : std::vector<Case>{{"C:\\p\\q\\r\\s", false, {"C:\\p\\q\\"}},
                                           {"C:\\p", true, {}},
                                           {"C:\\file\\sub", false, {}},
                                           {"Q:\\a\\b", false, {}},
                                           {"C:\\one\\two\\", true, {"C:\\one\\", "C:\\one\\two\\"}}}) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> created;
        EXPECT_EQ(Directory_CreateRecursive(machine, depth, c.path, &created), c.ok);
        EXPECT_EQ(created, c.created);
    }
}

// At most 100 missing levels in one call; more create nothing.
TEST(DirectoryCreation, DepthLimitIsOneHundredLevels) {
    // levels counts the missing directories: C:\top plus levels - 1 "\d" parts, all missing on a
    // fresh machine. At 101 nothing is created, not even C:\top, and the depth counter is still
    // back at zero.
    for (int levels : {100, 101}) {
        SCOPED_TRACE(levels);
        fakes::MemoryMachine m;
        DirectoryCreationDepth depth;
        std::string path = "C:\\top";
        for (int i = 1; i < levels; ++i) path += "\\d";
        auto machine = m.machine();
        EXPECT_EQ(Directory_CreateRecursive(machine, depth, path + "\\"), levels <= 100);
        EXPECT_EQ(depth.value, 0);
        EXPECT_EQ(m.files.isDirectory("C:\\top"), levels <= 100);
        EXPECT_EQ(m.files.isDirectory(path), levels <= 100);
    }
}

TEST(DirectoryCreation, EdgeCases) {
    fakes::MemoryMachine m;
    DirectoryCreationDepth depth;
    auto machine = m.machine();
    // An empty path, a missing drive, a file in the way and a relative path all fail, while an
    // existing directory succeeds. The counter ends at zero either way.
    EXPECT_FALSE(Directory_CreateRecursive(machine, depth, ""));
    EXPECT_TRUE(Directory_CreateRecursive(machine, depth, "C:\\WINDOWS\\"));  // exists: nothing to do
    EXPECT_FALSE(Directory_CreateRecursive(machine, depth, "Q:\\a\\b"));     // no such drive
    m.files.addFile("C:\\file", "x");
    EXPECT_FALSE(Directory_CreateRecursive(machine, depth, "C:\\file\\sub"));
    EXPECT_FALSE(Directory_CreateRecursive(machine, depth, "relative\\path"));
    EXPECT_EQ(depth.value, 0);
}

TEST(FolderBrowse, ReturnsThePathWithoutTrailingBackslash) {
    fakes::MemoryMachine m;
    // The trailing backslash is cut even from a root, so "D:\" comes back as "D:", and an empty
    // answer gives an empty path. Only the first call's title is checked.
    m.shell.browseAnswers = {"D:\\Apps", "D:\\", ""};
    auto machine = m.machine();
    EXPECT_EQ(Folder_Browse(machine, "Select target directory:"), "D:\\Apps");
    EXPECT_EQ(Folder_Browse(machine, "t"), "D:");
    EXPECT_EQ(Folder_Browse(machine, "t"), "");
    EXPECT_EQ(m.shell.browseTitles.front(), "Select target directory:");
}

} // namespace
