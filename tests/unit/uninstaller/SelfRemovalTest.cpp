// The uninstaller's own files after a complete removal, and the hand-over
// from the program the user started to its copy.
#include "uninstaller/SelfRemoval.h"

#include "shared/base/HexText.h"
#include "shared/base/PathText.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace uninstaller;

// Format writes both numbers in decimal, then the program, separated by ';'. For example, 0x1C4 is
// written as 452 and 0x2A0 as 672. An empty fourth member means there is no caller's folder, so no
// '|' is written.
TEST(HandOver, TextRoundTripsAndOtherTextsAreNoHandOver) {
    const HandOver h{0x1C4, 0x2A0, "C:\\Program Files\\Tulip;Writer\\Uninstall.exe", ""};
    // The program path holds a ';' of its own, so the parse takes only the first two fields as
    // numbers and keeps all the rest as the path.
    EXPECT_EQ(HandOver_Format(h), "452;672;C:\\Program Files\\Tulip;Writer\\Uninstall.exe");
    EXPECT_EQ(HandOver_Parse(HandOver_Format(h)), h);
    // Each of these texts parses to nothing: too few fields, an empty or bare-name program, a
    // program ending in a separator, a zero, negative, non-digit, space-padded or empty number,
    // and a number too large for its field.
    for (const char* text : {"", "452", "452;672", "452;672;", "452;672;Uninstall.exe", "452;672;C:\\Apps\\",
                             "0;672;C:\\a.exe", "452;0;C:\\a.exe", "x;672;C:\\a.exe", "452;-1;C:\\a.exe",
                             "452 ;672;C:\\a.exe", ";672;C:\\a.exe", "99999999999999999999;1;C:\\a.exe"}) {
        EXPECT_EQ(HandOver_Parse(text), std::nullopt) << text;
    }
}

// The caller's current folder rides behind a "|", which no path holds.
TEST(HandOver, CallersFolderRoundTripsBehindTheProgram) {
    // Both the program and the caller's folder contain ';'. The parse must keep those inside the
    // paths and not split on them.
    const HandOver h{452, 672, "C:\\Apps\\Tulip;Writer\\Uninstall.exe", "C:\\Users\\u\\My Work;2"};
    EXPECT_EQ(HandOver_Format(h), "452;672;C:\\Apps\\Tulip;Writer\\Uninstall.exe|C:\\Users\\u\\My Work;2");
    EXPECT_EQ(HandOver_Parse(HandOver_Format(h)), h);
    // A network share is accepted as the caller's folder, even though it has no drive letter.
    EXPECT_EQ(HandOver_Parse("452;672;C:\\a\\Uninstall.exe|\\\\srv\\share"),
              (HandOver{452, 672, "C:\\a\\Uninstall.exe", "\\\\srv\\share"}));
    // Refused: an empty folder after '|', a second '|', an empty program, a bare program name, and
    // a program ending in a separator, each with a folder behind it.
    for (const char* text : {"452;672;C:\\a\\Uninstall.exe|", "452;672;C:\\a\\Uninstall.exe|C:\\x|C:\\y",
                             "452;672;|C:\\x", "452;672;Uninstall.exe|C:\\x", "452;672;C:\\a\\|C:\\x"}) {
        EXPECT_EQ(HandOver_Parse(text), std::nullopt) << text;
    }
}

TEST(HandOver, CopySeesTheStartedProgramsFolderAndName) {
    // The copy's own information, as run from the temporary folder with the user's arguments.
    const platform::ProgramInfo copy{"C:\\Users\\u\\Temp", "Uninstall-1A2B3C4D", "Uninstall", "/S"};
    struct Case {
        const char *original, *directory, *baseName;
    };
    for (const auto& c : std::vector<Case>{{"C:\\Apps\\Tulip\\Uninstall.exe", "C:\\Apps\\Tulip", "Uninstall"},
                                           {"C:\\Uninstall.exe", "C:\\", "Uninstall"},
                                           {"\\\\server\\share\\app\\Remove", "\\\\server\\share\\app", "Remove"}}) {
        SCOPED_TRACE(c.original);
        // Only directory and baseName come from the original path, split at its last separator
        // with the extension dropped. A drive root keeps its separator ('C:\\'), and a name
        // without an extension ('Remove') stays whole.
        const auto info = HandOver_OriginalProgram(copy, c.original);
        EXPECT_EQ(info.directory, c.directory);
        EXPECT_EQ(info.baseName, c.baseName);
        // The title and the arguments are taken from the copy unchanged.
        EXPECT_EQ(info.applicationTitle, "Uninstall");
        EXPECT_EQ(info.commandLineTail, "/S");  // the arguments as the user gave them
    }
}

// A copy is wanted only when a file named Uninstall.dat stands in the program's own folder. A
// folder of that name, the file in a sibling or parent folder, or a longer file name beside it
// each leave the answer false.
TEST(HandOver, WantedOnlyBesideTheLog) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    const platform::ProgramInfo program{"C:\\Apps\\Tulip", "Uninstall", "Uninstall", ""};
    m.files.addFile("C:\\Apps\\Tulip\\Uninstall.exe", "MZ");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));  // only the missing log's message: no copy
    m.files.addDirectory("C:\\Apps\\Tulip\\Uninstall.dat");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));
    m.files.addFile("C:\\Apps\\Other\\Uninstall.dat", "InstallFile\r\n");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));
    m.files.addFile("C:\\Apps\\Uninstall.dat", "InstallFile\r\n");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));
    m.files.addFile("C:\\Apps\\Tulip\\Uninstall.dat.txt", "InstallFile\r\n");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));

    // A fresh machine is needed, because the first one already holds a folder at the log's path.
    fakes::MemoryMachine m2;
    platform::Machine machine2 = m2.machine();
    m2.files.addFile("C:\\Apps\\Tulip\\Uninstall.dat", "InstallFile\r\n");
    EXPECT_TRUE(HandOver_IsWanted(machine2, program));
}

// Which file the copy accepts as the started program it may delete: only
// the uninstaller it was made from, beside the log it worked on.
struct StartedProgramCase {
    // Printed by PrintTo and used as the suffix of each test's name.
    const char* name;
    // Adds files, links or folders to the common set, or deletes from it, before the check.
    std::function<void(fakes::MemoryMachine&)> arrange;
    // The path the hand-over names as the started program; the log is looked for in its folder.
    std::string program;
    // The expected answer of HandOver_IsStartedProgram for this case.
    bool trusted;
};
void PrintTo(const StartedProgramCase& c, std::ostream* os) { *os << c.name; }
class StartedProgram : public ::testing::TestWithParam<StartedProgramCase> {};

// The copy that runs the check. Deleting it makes every answer false, and named programs whose
// bytes differ from it are refused.
const std::string kOwnCopy = std::string(fakes::kTempFolder) + "Uninstall-0000ABCD.exe";
const std::string kAppLog = "C:\\Apps\\Tulip\\Uninstall.dat";
// A user's folder that also holds a log, so a log beside a path is not enough on its own.
const std::string kDocs = "C:\\Users\\user\\Documents\\";

TEST_P(StartedProgram, IsOnlyTheUninstallerTheCopyWasMadeFrom) {
    const StartedProgramCase& c = GetParam();
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    // The common set: the copy and the real uninstaller share the same bytes, and a document with
    // those same bytes sits beside a log in kDocs.
    m.files.addFile(kOwnCopy, "MZ uninstaller");
    m.files.addFile("C:\\Apps\\Tulip\\Uninstall.exe", "MZ uninstaller");
    m.files.addFile(kAppLog, "InstallFile\r\n");
    m.files.addFile(kDocs + "thesis.docx", "MZ uninstaller");
    m.files.addFile(kDocs + "Uninstall.dat", "InstallFile\r\n");
    c.arrange(m);
    // The log is the one in the named program's folder. For the real uninstaller this is
    // 'C:\\Apps\\Tulip\\' + 'Uninstall.dat', so each case is checked against the log that would
    // stand beside it.
    const std::string log = shared::directoryOfPath(c.program) + "Uninstall.dat";
    EXPECT_EQ(HandOver_IsStartedProgram(machine, c.program, kOwnCopy, log), c.trusted);
}

// Accepted: the real uninstaller, by its path in any letter case. Refused: a document with the
// same bytes, a program with other or longer bytes, a link to the uninstaller, a folder, a missing
// file, and any program once the copy's own file cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartedProgram,
    ::testing::Values(
        StartedProgramCase{"TheUninstaller", [](fakes::MemoryMachine&) {}, "C:\\Apps\\Tulip\\Uninstall.exe", true},
        StartedProgramCase{"InAnotherLetterCase", [](fakes::MemoryMachine&) {}, "c:\\apps\\TULIP\\uninstall.EXE",
                           true},
        // A user's document, even with the same bytes and a log beside it.
        StartedProgramCase{"ADocumentBesideAPlantedLog", [](fakes::MemoryMachine&) {}, kDocs + "thesis.docx", false},
        StartedProgramCase{"AnotherProgramNamedSo",
                           [](fakes::MemoryMachine& m) { m.files.addFile(kDocs + "Uninstall.exe", "MZ other"); },
                           kDocs + "Uninstall.exe", false},
        StartedProgramCase{"ALongerProgram",
                           [](fakes::MemoryMachine& m) {
                               // Begins with the uninstaller's bytes but runs on past them, so a
                               // matching prefix does not pass.
                               m.files.addFile(kDocs + "Uninstall.exe", "MZ uninstaller and more");
                           },
                           kDocs + "Uninstall.exe", false},
        StartedProgramCase{"ALinkToTheUninstaller",
                           [](fakes::MemoryMachine& m) {
                               // A link is refused at its own path, even though it leads to the
                               // real uninstaller.
                               m.files.addLink(kDocs + "Uninstall.exe", "C:\\Apps\\Tulip\\Uninstall.exe");
                           },
                           kDocs + "Uninstall.exe", false},
        StartedProgramCase{"AFolderNamedSo",
                           [](fakes::MemoryMachine& m) { m.files.addDirectory(kDocs + "Uninstall.exe"); },
                           kDocs + "Uninstall.exe", false},
        StartedProgramCase{"Missing", [](fakes::MemoryMachine&) {}, kDocs + "Uninstall.exe", false},
        StartedProgramCase{"OwnFileUnreadable",
                           [](fakes::MemoryMachine& m) { m.files.deleteFile(kOwnCopy); },
                           "C:\\Apps\\Tulip\\Uninstall.exe", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The program is beside the log only when it is in the log's very folder.
TEST(StartedProgramFolder, IsTheLogsFolderItself) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    m.files.addFile(kOwnCopy, "MZ uninstaller");
    m.files.addFile("C:\\Apps\\Tulip\\Uninstall.exe", "MZ uninstaller");
    m.files.addFile("C:\\Apps\\Other\\Uninstall.dat", "InstallFile\r\n");
    // The link leads to the program's folder, so a log path through it names the same folder as
    // the program.
    m.files.addLink("C:\\TulipLink", "C:\\Apps\\Tulip");
    const std::string program = "C:\\Apps\\Tulip\\Uninstall.exe";
    // The same program is checked against two logs. The one in another folder is refused; the one
    // reached through the link is accepted, so folders are compared as the link resolves.
    EXPECT_FALSE(HandOver_IsStartedProgram(machine, program, kOwnCopy, "C:\\Apps\\Other\\Uninstall.dat"));
    EXPECT_TRUE(HandOver_IsStartedProgram(machine, program, kOwnCopy, "C:\\TulipLink\\Uninstall.dat"));
}

// The copy's file in the temporary folder: a name taken is passed over, any
// other failure ends the tries at once.
TEST(HandOverCopyFile, TakesTheFirstFreeNameAndStopsAtTheFirstOtherFailure) {
    fakes::MemoryMachine m;
    const std::string self = "C:\\Apps\\Tulip\\Uninstall.exe";
    m.files.addFile(self, "MZ uninstaller");
    const std::string temp = fakes::kTempFolder;
    // Names the i-th try from seed 0x1000: the seed plus i times 7919, as hex text. For example, i
    // = 2 gives 4096 + 15838 = 19934.
    const auto candidate = [&](std::uint32_t i) {
        return temp + "Uninstall-" + shared::hexText8(0x1000u + i * 7919u) + ".exe";
    };
    // Both a file and a link leading nowhere count as taken names, so the copy lands on the third
    // name.
    m.files.addFile(candidate(0), "someone's");
    m.files.addLink(candidate(1), "C:\\nowhere\\x.exe");
    const std::string copy = HandOver_WriteCopy(m.files, self, temp, 0x1000u);
    EXPECT_EQ(copy, candidate(2));
    EXPECT_EQ(m.files.fileText(copy), "MZ uninstaller");
    // The file that held the first name keeps its text: a taken name is only passed over.
    EXPECT_EQ(m.files.fileText(candidate(0)), "someone's");

    // A name that cannot be made though it is free: no further name is tried.
    m.files.protect(candidate(4));
    EXPECT_EQ(HandOver_WriteCopy(m.files, self, temp, 0x1000u + 4 * 7919u), "");
    EXPECT_FALSE(m.files.isFile(candidate(5)));

    // No temporary folder at all, or nothing to copy.
    EXPECT_EQ(HandOver_WriteCopy(m.files, self, "C:\\No Temp\\", 0x1000u), "");
    // A missing program yields no copy and leaves no file at the first name it would have tried.
    EXPECT_EQ(HandOver_WriteCopy(m.files, "C:\\Apps\\missing.exe", temp, 0x2000u), "");
    EXPECT_FALSE(m.files.isFile(temp + "Uninstall-" + shared::hexText8(0x2000u) + ".exe"));
}

// A copy cut short (a full disk) is not left behind.
TEST(HandOverCopyFile, CopyCutShortIsDeleted) {
    fakes::MemoryMachine m;
    // 100 bytes must fit into 50 free, so the write cannot finish. The partial copy is deleted and
    // the result is empty.
    m.files.addFile("C:\\Apps\\Tulip\\Uninstall.exe", std::string(100, 'x'));
    m.files.setFreeSpace(50);
    EXPECT_EQ(HandOver_WriteCopy(m.files, "C:\\Apps\\Tulip\\Uninstall.exe", fakes::kTempFolder, 7u), "");
    EXPECT_FALSE(m.files.isFile(std::string(fakes::kTempFolder) + "Uninstall-" + shared::hexText8(7u) + ".exe"));
}

// What is left of the installation folder once the copy has removed the
// started program and the log.
struct OwnFilesCase {
    const char* name;
    // Ends with a separator, so the program and log paths are formed by appending their names.
    std::string folder;                // the started program's folder, with "\"
    std::vector<std::string> others;   // files in it besides the program and the log
    // Whether the folder must still exist once the program and the log are gone.
    bool folderStays;
};
void PrintTo(const OwnFilesCase& c, std::ostream* os) { *os << c.name; }
class OwnFiles : public ::testing::TestWithParam<OwnFilesCase> {};

TEST_P(OwnFiles, ProgramAndLogGoTheFolderOnlyWhenEmptyAndTheApplicationsOwn) {
    const OwnFilesCase& c = GetParam();
    fakes::MemoryMachine m;
    // Slots 0x26 and 0x28 get the Program Files and profile paths, which the ProgramFiles and
    // Profile cases below use.
    m.shell.specialFolders[0x26] = "C:\\Program Files";
    m.shell.specialFolders[0x28] = "C:\\Users\\user";
    platform::Machine machine = m.machine();
    m.files.addDirectory(c.folder);
    m.files.addFile(c.folder + "Uninstall.exe", "MZ");
    m.files.addFile(c.folder + "Uninstall.dat", "InstallFile\r\n");
    for (const auto& other : c.others) m.files.addFile(c.folder + other, "kept");
    // The Windows and system folders come first, then the application folder and the log path,
    // both taken from the case.
    const UninstallDirectories dirs{"C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM32\\", c.folder, c.folder + "Uninstall.dat"};

    // True even when the folder stays: success depends on the program and the log going.
    EXPECT_TRUE(Uninstall_RemoveOwnFiles(machine, c.folder + "Uninstall.exe", dirs));
    EXPECT_FALSE(m.files.isFile(c.folder + "Uninstall.exe"));
    EXPECT_FALSE(m.files.isFile(c.folder + "Uninstall.dat"));
    EXPECT_EQ(m.files.isDirectory(c.folder), c.folderStays);
    for (const auto& other : c.others) EXPECT_TRUE(m.files.isFile(c.folder + other)) << other;
    // Nothing is locked, so no retry wait is needed.
    EXPECT_TRUE(m.clock.sleeps.empty());
}

// The folder goes only when emptied. It stays when it still holds a file, even one in a subfolder,
// or when it is a drive root, Program Files in any letter case, the profile, the Windows folder or
// the desktop.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnFiles,
    ::testing::Values(OwnFilesCase{"Emptied", "C:\\Apps\\Tulip\\", {}, false},
                      OwnFilesCase{"KeptFile", "C:\\Apps\\Tulip\\", {"settings.ini"}, true},
                      OwnFilesCase{"KeptFileBelow", "C:\\Apps\\Tulip\\", {"data\\settings.ini"}, true},
                      OwnFilesCase{"DriveRoot", "D:\\", {}, true},
                      OwnFilesCase{"ProgramFiles", "C:\\Program Files\\", {}, true},
                      OwnFilesCase{"ProgramFilesOtherCase", "c:\\PROGRAM FILES\\", {}, true},
                      OwnFilesCase{"Profile", "C:\\Users\\user\\", {}, true},
                      OwnFilesCase{"WindowsFolder", "C:\\WINDOWS\\", {}, true},
                      OwnFilesCase{"Desktop", std::string(fakes::kDesktopFolder) + "\\", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A link at the log's name is not deleted: that would delete what it leads
// to (the fake, like Wine, deletes through a link).
TEST(OwnFilesLinkedLog, StaysWithWhatItLeadsTo) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    const std::string folder = "C:\\Apps\\Tulip\\";
    m.files.addFile(folder + "Uninstall.exe", "MZ");
    m.files.addFile("C:\\Users\\user\\Documents\\thesis.docx", "InstallFile\r\n");
    m.files.addLink(folder + "Uninstall.dat", "C:\\Users\\user\\Documents\\thesis.docx");
    const UninstallDirectories dirs{"C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM32\\", folder, folder + "Uninstall.dat"};

    // False because the log could not go, although the program itself is removed.
    EXPECT_FALSE(Uninstall_RemoveOwnFiles(machine, folder + "Uninstall.exe", dirs));
    EXPECT_FALSE(m.files.isFile(folder + "Uninstall.exe"));
    // The link's target keeps its text, and the link itself stays at the log's name.
    EXPECT_EQ(m.files.fileText("C:\\Users\\user\\Documents\\thesis.docx"), "InstallFile\r\n");
    EXPECT_TRUE(m.files.isLink(folder + "Uninstall.dat"));
}

TEST(OwnFilesInUse, ProgramThatStaysInUseKeepsTheLogAndTheFolder) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    const std::string folder = "C:\\Apps\\Tulip\\";
    m.files.addFile(folder + "Uninstall.exe", "MZ");
    m.files.addFile(folder + "Uninstall.dat", "InstallFile\r\n");
    // The program stays locked for the whole of the first run.
    m.files.lockFile(folder + "Uninstall.exe");
    const UninstallDirectories dirs{"C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM32\\", folder, folder + "Uninstall.dat"};

    EXPECT_FALSE(Uninstall_RemoveOwnFiles(machine, folder + "Uninstall.exe", dirs));
    EXPECT_TRUE(m.files.isFile(folder + "Uninstall.exe"));
    EXPECT_TRUE(m.files.isFile(folder + "Uninstall.dat"));  // the uninstaller can still run
    // Each try after the first waits kOwnFileRetryMs. A program locked throughout therefore costs
    // kOwnFileTries - 1 waits and ends with nothing removed.
    EXPECT_EQ(m.clock.sleeps, std::vector<std::uint32_t>(kOwnFileTries - 1, kOwnFileRetryMs));

    // Freed while it is retried: it goes, and the rest with it.
    struct Unlocking final : platform::Clock {
        fakes::MemoryMachine& m;
        std::string path;
        int sleeps = 0;
        Unlocking(fakes::MemoryMachine& m, std::string path) : m(m), path(std::move(path)) {}
        double secondsSinceMidnight() override { return 0; }
        void sleepMilliseconds(std::uint32_t) override {
            if (++sleeps == 3) m.files.unlockFile(path);
        }
    } clock(m, folder + "Uninstall.exe");
    // All the machine's parts come from m, with only the clock replaced.
    platform::Machine unlocking{m.files, m.drives, m.registry, m.shell, m.messages, clock, m.processes, m.windows};
    EXPECT_TRUE(Uninstall_RemoveOwnFiles(unlocking, folder + "Uninstall.exe", dirs));
    // Exactly three waits: the program went on the try after the third, and the log and the
    // emptied folder followed.
    EXPECT_EQ(clock.sleeps, 3);
    EXPECT_FALSE(m.files.isFile(folder + "Uninstall.dat"));
    EXPECT_FALSE(m.files.isDirectory(folder));
}

} // namespace
