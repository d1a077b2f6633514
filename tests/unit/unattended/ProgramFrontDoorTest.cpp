// The door both programs start through, against the in-memory machine: for
// each command line, with the window and without, whether the program goes
// on or ends with which code, which boxes the user saw, and what the log
// holds, the result line included.
#include "shared/unattended/ProgramFrontDoor.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

constexpr char kLog[] = "C:\\logs\\run.txt";
constexpr char kDamaged[] = "The program file is damaged.";

const char* resultWords(int code) {
    switch (code) {
    case 1: return "one";
    case 2: return "two";
    case 4: return "four";
    }
    return "?";
}

shared::ProgramDoor testDoor() { return {"Tool", true, "/S\tquietly\r\n/LOG=file\tlogged", true, resultWords}; }

// The program's own check at the door, refusing when told to.
bool checkRefuses = false;
std::optional<int> check(platform::Machine& machine) {
    if (!checkRefuses) return std::nullopt;
    machine.messages.show(kDamaged, MessageButtons::Ok, MessageIcon::Exclamation, "Tool");
    return 2;
}

struct DoorCase {
    const char* name;
    const char* arguments;
    bool checkFails;           // the program's own check at the door refuses
    std::optional<int> ends;   // nothing: the program goes on
    std::vector<std::string> boxes;    // texts the user saw
    std::vector<std::string> logLines; // empty: no log file
};
void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.name; }

class FrontDoor : public ::testing::TestWithParam<DoorCase> {
protected:
    FrontDoor() {
        m.files.addDirectory("C:\\logs");
        m.files.addDirectory("C:\\locked");
        m.files.protect("C:\\locked");
        m.messages.answers = {MessageResult::Yes};
    }
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
};

const std::string kUsage = "Sorry, the command line is not understood: unknown switch /X\r\n\r\n"
                           "Tool takes these switches:\r\n/S\tquietly\r\n/LOG=file\tlogged";

TEST_P(FrontDoor, LetsTheProgramInOrEndsItWithItsCode) {
    const DoorCase& c = GetParam();
    shared::ProgramFrontDoor door(machine, testDoor(), c.arguments);
    checkRefuses = c.checkFails;
    const auto code = door.open(check);
    EXPECT_EQ(code, c.ends);
    if (!code) {
        // What the program then does goes through the door's machine: its
        // changes and boxes are logged when there is a log.
        platform::Machine& run = door.machine();
        const auto out = run.files.openWrite("C:\\out.txt");
        ASSERT_TRUE(out && out->close());
        run.messages.show("Go on?", MessageButtons::YesNo, MessageIcon::Question, "Tool");
        EXPECT_EQ(door.close(4), 4);
    }

    std::vector<std::string> boxes;
    for (const auto& shown : m.messages.shown) {
        boxes.push_back(shown.text);
        EXPECT_EQ(shown.title, "Tool");
    }
    EXPECT_EQ(boxes, c.boxes);
    if (c.logLines.empty()) {
        EXPECT_FALSE(m.files.isFile(kLog));
        EXPECT_FALSE(m.files.isFile("C:\\locked\\run.txt"));
    } else {
        EXPECT_EQ(m.files.fileLines(kLog), c.logLines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrontDoor,
    ::testing::Values(
        // With the window.
        DoorCase{"window_alone", "", false, std::nullopt, {"Go on?"}, {}},
        DoorCase{"window_with_log", "/LOG=C:\\logs\\run.txt", false, std::nullopt, {"Go on?"},
                 {"Written: C:\\out.txt", "Question: Go on? -> Yes", "Result: 4 four"}},
        DoorCase{"window_bad_switch", "/X", false, 1, {kUsage}, {}},
        // The command line is judged before the log is made.
        DoorCase{"window_bad_switch_after_log", "/LOG=C:\\logs\\run.txt /X", false, 1, {kUsage}, {}},
        DoorCase{"window_log_not_creatable", "/LOG=C:\\locked\\run.txt", false, 1,
                 {"Sorry, the log file 'C:\\locked\\run.txt' cannot be created."}, {}},
        // The program's check refuses before any file is made, the log too.
        DoorCase{"window_check_fails", "/LOG=C:\\logs\\run.txt", true, 2, {kDamaged}, {}},
        // Without a window: no box at all, each answered the safe way.
        DoorCase{"silent_with_log", "/S /LOG=C:\\logs\\run.txt", false, std::nullopt, {},
                 {"Written: C:\\out.txt", "Question: Go on? -> No", "Result: 4 four"}},
        DoorCase{"silent_alone", "/S", false, std::nullopt, {}, {}},
        DoorCase{"silent_bad_switch_after_log", "/S /LOG=C:\\logs\\run.txt /X", false, 1, {},
                 {"Error: command line: unknown switch /X", "Result: 1 one"}},
        DoorCase{"silent_bad_switch_before_log", "/S /X /LOG=C:\\logs\\run.txt", false, 1, {}, {}},
        DoorCase{"silent_log_not_creatable", "/S /LOG=C:\\locked\\run.txt", false, 1, {}, {}},
        DoorCase{"silent_check_fails", "/S /LOG=C:\\logs\\run.txt", true, 2, {},
                 {"Error: The program file is damaged.", "Result: 2 two"}},
        DoorCase{"silent_quoted_log_with_blanks", "/S \"/LOG=C:\\logs\\run.txt\"", false, std::nullopt, {},
                 {"Written: C:\\out.txt", "Question: Go on? -> No", "Result: 4 four"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A relative log name is the caller's: it is taken from the folder the
// program was started in, whatever folder the program works in, with the
// window and without.
TEST(FrontDoorLog, RelativeNameIsTakenFromTheCallersFolder) {
    struct Case {
        const char* arguments;
        const char* startedIn;
        const char* log;
    };
    for (const auto& c : std::vector<Case>{{"/S /LOG=run.txt", "C:\\Work", "C:\\Work\\run.txt"},
                                           {"/LOG=run.txt", "C:\\Work", "C:\\Work\\run.txt"},
                                           {"/S \"/LOG=logs\\run.txt\"", "C:\\Work\\", "C:\\Work\\logs\\run.txt"},
                                           {"/S /LOG=\\logs\\run.txt", "C:\\Work", "C:\\logs\\run.txt"},
                                           {"/S /LOG=C:\\logs\\run.txt", "D:\\Work", "C:\\logs\\run.txt"}}) {
        SCOPED_TRACE(c.arguments);
        fakes::MemoryMachine m;
        m.files.addDirectory("C:\\Work\\logs");
        m.files.addDirectory("C:\\logs");
        m.files.addDirectory("D:\\Work");
        m.processes.currentDir = c.startedIn;
        platform::Machine machine = m.machine();
        shared::ProgramFrontDoor door(machine, testDoor(), c.arguments);
        EXPECT_EQ(door.commandLine().logPath, c.log);
        ASSERT_EQ(door.open(), std::nullopt);
        door.close(4);
        EXPECT_EQ(m.files.fileLines(c.log), std::vector<std::string>{"Result: 4 four"});
    }
}

TEST(FrontDoorMachine, WithTheWindowAndNoLogTheProgramRunsOnItsOwnMachine) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    shared::ProgramFrontDoor door(machine, testDoor(), "");
    ASSERT_EQ(door.open(), std::nullopt);
    EXPECT_FALSE(door.windowless());
    EXPECT_EQ(&door.machine(), &machine);

    shared::ProgramFrontDoor quiet(machine, testDoor(), "/S");
    ASSERT_EQ(quiet.open(), std::nullopt);
    EXPECT_TRUE(quiet.windowless());
    EXPECT_NE(&quiet.machine().messages, &m.messages);
}

TEST(FrontDoorMachine, TheCommandLineIsReadWithTheProgramsOwnSwitches) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    shared::ProgramDoor noTarget = testDoor();
    noTarget.acceptsTargetDir = false;
    shared::ProgramFrontDoor setup(machine, testDoor(), "/S /D=C:\\My Apps\\X");
    EXPECT_EQ(setup.commandLine().targetDir, "C:\\My Apps\\X");
    shared::ProgramFrontDoor uninstall(machine, noTarget, "/S /D=C:\\My Apps\\X");
    EXPECT_EQ(uninstall.commandLine().error, "unknown switch /D=C:\\My");
    EXPECT_EQ(uninstall.open(), 1);
}

} // namespace
