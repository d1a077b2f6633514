/*
 * Tests the action log and the two layers that write to it: ActionLog puts each line in its file
 * as soon as it is written, LoggedMessageBoxes answers message boxes without a user (or passes
 * them to real ones) and logs each one, and LoggingMachine wraps a machine so that the changes it
 * makes are logged once they succeed. Every case runs on an in-memory machine and compares the log
 * file's exact text, line breaks included. A LoggingMachine built with false logs what an install
 * creates, and one built with true logs only removals that succeeded.
 */
#include "shared/unattended/ActionLog.h"
#include "shared/unattended/LoggingMachine.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

// The fixture's log; its folder C:\logs is made before the log is opened.
constexpr char kLog[] = "C:\\logs\\run.txt";

class ActionLogTest : public ::testing::Test {
protected:
    // Every test starts with this log open and empty; a failed open is recorded but the test body
    // still runs.
    ActionLogTest() {
        m.files.addDirectory("C:\\logs");
        EXPECT_TRUE(log.open(m.files, kLog));
    }
    // A missing file reads as "<no log>", which never equals any expected log text.
    std::string logText() { return m.files.fileText(kLog).value_or("<no log>"); }

    fakes::MemoryMachine m;
    // Declared after m, so m is already built when m.machine() runs, because members are
    // initialised in declaration order.
    platform::Machine machine = m.machine();
    shared::ActionLog log;
};

TEST_F(ActionLogTest, LinesReachTheFileAsTheyAreWrittenWithLineBreaksFlattened) {
    log.write("Target", "C:\\App\\");
    // Nothing closes or flushes the log: a run that breaks off here leaves this.
    EXPECT_EQ(logText(), "Target: C:\\App\\\r\n");
    // Both "\r\n" and a lone "\n" become one space, so this entry stays on one log line: "first
    // line second third".
    log.write("Error", "first line\r\nsecond\nthird");
    EXPECT_EQ(logText(), "Target: C:\\App\\\r\nError: first line second third\r\n");
}

TEST_F(ActionLogTest, LogThatCannotBeCreatedIsReportedAndWritesNothing) {
    shared::ActionLog other;
    EXPECT_FALSE(other.open(m.files, "C:\\missing folder\\run.txt"));
    EXPECT_FALSE(other.isOpen());
    other.write("Target", "x");  // no effect, no failure
    // The folder does exist here, so the open below fails because of protect, not because of a
    // missing folder.
    m.files.protect("C:\\locked");
    m.files.addDirectory("C:\\locked");
    EXPECT_FALSE(other.open(m.files, "C:\\locked\\run.txt"));
}

// An existing log is replaced; a link at its name is never written through.
TEST_F(ActionLogTest, ExistingLogIsReplacedButALinkAtItsNameIsRefused) {
    m.files.addFile("C:\\logs\\old.txt", "an earlier run's lines");
    shared::ActionLog again;
    // Opening an existing file empties it: only the new line is left, not the earlier run's text.
    ASSERT_TRUE(again.open(m.files, "C:\\logs\\old.txt"));
    again.write("Result", "0");
    EXPECT_EQ(m.files.fileText("C:\\logs\\old.txt"), "Result: 0\r\n");

    m.files.addFile("C:\\Users\\user\\Documents\\thesis.docx", "four years of work");
    m.files.addLink("C:\\logs\\planted.txt", "C:\\Users\\user\\Documents\\thesis.docx");
    // One link leads to a file that exists and one leads nowhere; both opens must fail.
    m.files.addLink("C:\\logs\\nowhere.txt", "C:\\Users\\user\\Documents\\new.txt");
    for (const char* name : {"C:\\logs\\planted.txt", "C:\\logs\\nowhere.txt"}) {
        shared::ActionLog refused;
        EXPECT_FALSE(refused.open(m.files, name)) << name;
        // Written after a refused open, this must change neither the link's target nor create the
        // missing one.
        refused.write("Result", "0");
    }
    EXPECT_EQ(m.files.fileText("C:\\Users\\user\\Documents\\thesis.docx"), "four years of work");
    EXPECT_FALSE(m.files.isFile("C:\\Users\\user\\Documents\\new.txt"));
}

// One row of the table: the box shown, the question answer set beforehand, the answer expected and
// the log line expected without its line break.
struct BoxCase {
    const char* name;
    MessageButtons buttons;
    MessageIcon icon;
    MessageResult questionAnswer;  // set on the boxes before the box
    MessageResult expected;
    const char* line;
};
// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
// Takes the ActionLogTest fixture, so each row gets its own fresh log.
class UnattendedBoxes : public ActionLogTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(UnattendedBoxes, AnswerTheSafeWayAndLogTheTextWithTheStep) {
    const BoxCase& c = GetParam();
    // With no real boxes, no box is shown and the answer comes from the buttons and the question
    // answer alone.
    shared::LoggedMessageBoxes boxes(log, nullptr);
    boxes.setQuestionAnswer(c.questionAnswer);
    // The step is put before the text in the log line, as "install run: ".
    log.setStep("install run");
    EXPECT_EQ(boxes.show("Some text\nmore", c.buttons, c.icon, "Setup"), c.expected);
    EXPECT_EQ(logText(), std::string(c.line) + "\r\n");
}

// Ok boxes are logged as Error or Message by their icon and answer Ok; YesNo answers No unless Yes
// was given as the question answer; RetryCancel answers Cancel even when the question answer is
// Yes.
INSTANTIATE_TEST_SUITE_P(
    Table, UnattendedBoxes,
    ::testing::Values(
        BoxCase{"warning", MessageButtons::Ok, MessageIcon::Exclamation, MessageResult::No, MessageResult::Ok,
                "Error: install run: Some text more"},
        BoxCase{"information", MessageButtons::Ok, MessageIcon::Information, MessageResult::No, MessageResult::Ok,
                "Message: install run: Some text more"},
        BoxCase{"question_no", MessageButtons::YesNo, MessageIcon::Question, MessageResult::No, MessageResult::No,
                "Question: install run: Some text more -> No"},
        BoxCase{"question_with_consent", MessageButtons::YesNo, MessageIcon::Question, MessageResult::Yes,
                MessageResult::Yes, "Question: install run: Some text more -> Yes"},
        BoxCase{"retry_is_never_chosen", MessageButtons::RetryCancel, MessageIcon::Exclamation, MessageResult::Yes,
                MessageResult::Cancel, "Question: install run: Some text more -> Cancel"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionLogTest, BoxesShownOnTheRealOnesKeepTheUsersAnswer) {
    // Given the in-memory boxes, the box is really shown and the answer queued in m.messages is
    // returned and logged; no step was set, so the line has no step prefix.
    shared::LoggedMessageBoxes boxes(log, &m.messages);
    m.messages.answers = {MessageResult::Yes};
    EXPECT_EQ(boxes.show("Continue ?", MessageButtons::YesNo, MessageIcon::Question, "Setup"), MessageResult::Yes);
    ASSERT_EQ(m.messages.shown.size(), 1u);
    EXPECT_EQ(m.messages.shown[0].title, "Setup");
    EXPECT_EQ(logText(), "Question: Continue ? -> Yes\r\n");
}

TEST_F(ActionLogTest, MachineLogsWhatChangedItAsItSucceeds) {
    shared::LoggedMessageBoxes boxes(log, nullptr);
    // Built with false, this machine logs folders, files, registry values and shortcuts it
    // creates, and failures to write; the deletion below is carried out but not logged.
    shared::LoggingMachine logged(machine, log, boxes, false);
    platform::Machine& q = logged.machine();

    EXPECT_TRUE(q.files.createDirectory("C:\\App"));
    auto out = q.files.openWrite("C:\\App\\app.exe");
    ASSERT_TRUE(out);
    const std::uint8_t bytes[] = {1, 2, 3};
    out->write(bytes);
    EXPECT_TRUE(out->close());
    // A temporary file replacing its file is no action of its own.
    auto temp = q.files.createNew("C:\\App\\12345678.tmp");
    ASSERT_TRUE(temp);
    temp->close();
    q.files.replaceFile("C:\\App\\12345678.tmp", "C:\\App\\app.exe");
    EXPECT_EQ(q.files.openWrite("C:\\Nowhere\\x.dat"), nullptr);
    // Removals of a program that installs are no actions of the log.
    EXPECT_TRUE(q.files.deleteFile("C:\\App\\app.exe"));

    platform::RegistryKey key = 0;
    // 0x80000001 is logged as HKCU; the key's trailing backslash is not doubled before the value
    // name in the log.
    ASSERT_EQ(q.registry.createKey(0x80000001u, "Software\\App\\", key), 0);
    const std::uint8_t value[] = {'1', 0};
    EXPECT_EQ(q.registry.setValue(key, "Version", 1, value), 0);
    // An empty value name is logged as (Default).
    EXPECT_EQ(q.registry.setValue(key, "", 1, value), 0);
    q.registry.closeKey(key);
    EXPECT_TRUE(q.shell.writeShellLink("C:\\App\\App.lnk", "C:\\App\\app.exe", {}));
    EXPECT_FALSE(q.shell.writeShellLink("C:\\Nowhere\\App.lnk", "C:\\App\\app.exe", {}));
    // An Exclamation box is logged as Error; no step is set, so there is no prefix.
    boxes.show("Creating desktop short cut failed !", MessageButtons::Ok, MessageIcon::Exclamation, "");

    EXPECT_EQ(logText(),
              "Folder: C:\\App\r\n"
              "Written: C:\\App\\app.exe\r\n"
              "Not written: C:\\Nowhere\\x.dat\r\n"
              "Registry: HKCU\\Software\\App\\Version\r\n"
              "Registry: HKCU\\Software\\App\\(Default)\r\n"
              "Shortcut: C:\\App\\App.lnk\r\n"
              "Not written: C:\\Nowhere\\App.lnk\r\n"
              "Error: Creating desktop short cut failed !\r\n");
    // The earlier deleteFile really removed app.exe, even though the log does not show it.
    EXPECT_EQ(m.files.fileBytes("C:\\App\\app.exe"), std::nullopt);
}

TEST_F(ActionLogTest, FileCutShortIsLoggedAsNotWritten) {
    shared::LoggedMessageBoxes boxes(log, nullptr);
    shared::LoggingMachine logged(machine, log, boxes, false);
    // The disk fills up in the middle of the file; the log has room again
    // when the file is closed.
    m.files.setFreeSpace(40);
    auto out = logged.machine().files.openWrite("C:\\big.dat");
    ASSERT_TRUE(out);
    const std::vector<std::uint8_t> bytes(100, 7);
    EXPECT_FALSE(out->write(bytes));
    // Room is given back so the log line can be written; close still fails because the file was
    // cut short.
    m.files.setFreeSpace(std::nullopt);
    EXPECT_FALSE(out->close());
    EXPECT_EQ(logText(), "Not written: C:\\big.dat\r\n");
}

TEST_F(ActionLogTest, RemovingMachineLogsEachRemovalThatSucceeded) {
    m.files.addFile("C:\\App\\app.exe", "x");
    m.files.addFile("C:\\App\\held.dll", "x");
    // The locked file makes its deletion fail, and that file also keeps C:\App from being removed
    // below.
    m.files.lockFile("C:\\App\\held.dll");
    m.files.addDirectory("C:\\App\\Empty");
    platform::RegistryKey key = 0;
    ASSERT_EQ(m.registry.createKey(0x80000002u, "Software\\App", key), 0);
    const std::uint8_t value[] = {'1', 0};
    m.registry.setValue(key, "Version", 1, value);
    m.registry.closeKey(key);

    shared::LoggedMessageBoxes boxes(log, nullptr);
    // Built with true, only removals that succeed are logged; the failed ones below add nothing.
    shared::LoggingMachine logged(machine, log, boxes, true);
    platform::Machine& q = logged.machine();
    EXPECT_TRUE(q.files.deleteFile("C:\\App\\app.exe"));
    EXPECT_FALSE(q.files.deleteFile("C:\\App\\held.dll"));
    EXPECT_TRUE(q.files.removeDirectory("C:\\App\\Empty"));
    EXPECT_FALSE(q.files.removeDirectory("C:\\App"));
    EXPECT_EQ(q.registry.deleteValue(0x80000002u, "Software\\App", "Version"), 0);
    // The key's trailing backslash is dropped in the log line; the second delete of the same key
    // fails and adds no line.
    EXPECT_EQ(q.registry.deleteKey(0x80000002u, "Software\\App\\"), 0);
    EXPECT_NE(q.registry.deleteKey(0x80000002u, "Software\\App\\"), 0);

    EXPECT_EQ(logText(),
              "Removed: C:\\App\\app.exe\r\n"
              "Removed folder: C:\\App\\Empty\r\n"
              "Removed registry value: HKLM\\Software\\App\\Version\r\n"
              "Removed registry key: HKLM\\Software\\App\r\n");
}

// A file made new closes under its real name only where nothing has that
// name (the in-memory machine refuses what Windows refuses); the log says it
// was written there once it is.
TEST(LoggedClosing, FileMadeNewIsWrittenUnderItsNameOnlyWhereTheNameIsFree) {
    const std::string target = "C:\\App\\app.dll";
    // Each case sets up what already holds the target's name, and whether closeAs should put the
    // new file there.
    const struct {
        const char* name;
        std::function<void(fakes::MemoryMachine&)> arrange;
        bool renamed;
    } cases[] = {
        {"free", [](fakes::MemoryMachine&) {}, true},
        {"a file", [&](fakes::MemoryMachine& m) { m.files.addFile(target, "old"); }, false},
        {"a file in other letter case", [](fakes::MemoryMachine& m) { m.files.addFile("C:\\APP\\APP.DLL", "old"); },
         false},
        {"a folder", [&](fakes::MemoryMachine& m) { m.files.addDirectory(target); }, false},
        {"a link leading nowhere", [&](fakes::MemoryMachine& m) { m.files.addLink(target, "C:\\Gone\\x.dll"); },
         false},
        {"a write that failed", [](fakes::MemoryMachine& m) { m.files.setFreeSpace(2); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemoryMachine m;
        m.files.addDirectory("C:\\App");
        platform::Machine machine = m.machine();
        shared::ActionLog log;
        ASSERT_TRUE(log.open(m.files, "C:\\run.txt"));
        shared::LoggedMessageBoxes boxes(log, nullptr);
        shared::LoggingMachine logged(machine, log, boxes, false);
        // Arranged after the logging machine is built, so setting up the case is not itself
        // logged.
        c.arrange(m);
        // The log's length before, so only what closeAs adds is compared.
        const std::string before = m.files.fileText("C:\\run.txt").value_or("");

        auto out = logged.machine().files.createNew("C:\\App\\12345678.tmp");
        ASSERT_TRUE(out);
        const std::uint8_t bytes[] = {'n', 'e', 'w'};
        const bool written = out->write(bytes);
        // Starts at the opposite of the expected value, which proves closeAs sets it in every
        // case.
        bool renamed = !c.renamed;
        // closeAs returns whether the bytes were written, not whether the rename happened: a taken
        // name still closes with true.
        EXPECT_EQ(out->closeAs(target, renamed), written);
        EXPECT_EQ(renamed, c.renamed);
        const std::string added = m.files.fileText("C:\\run.txt").value_or("").substr(before.size());
        if (c.renamed) {
            EXPECT_EQ(m.files.fileText(target), "new");
            EXPECT_FALSE(m.files.isFile("C:\\App\\12345678.tmp"));
            EXPECT_EQ(added, "Written: " + target + "\r\n");
        } else {
            // When the name is taken, the temporary file stays with whatever was written to it.
            EXPECT_EQ(m.files.fileText("C:\\App\\12345678.tmp"), written ? "new" : "ne");
            EXPECT_NE(m.files.fileText(target), "new");
            EXPECT_EQ(added, "");
        }
    }
}

} // namespace
