// Message boxes, windows, the program's own data, starting programs and the
// clock of the Win32 machine.
#include "tests/wine/system/WineTestSupport.h"
#include "win32/platform/Win32Machine.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;
using winetest::exists;
using winetest::readTextFile;

// This program's title resource (platform_test.rc).
constexpr const char* kTitle = "Platform Test Title";

// Path of the running executable. It gives the program's folder and is the file copied to make
// child programs.
std::string ownPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// ---------------------------------------------------------------- message boxes

struct BoxCase {
    // One case: the button set the box gets, the control the answerer presses, the result show
    // must return, and the control IDs that must and must not be on the box.
    MessageButtons buttons;
    int press;
    MessageResult expected;
    std::vector<int> present;
    std::vector<int> absent;
};

// Runs once for each BoxCase in the instantiation below.
class Win32MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Win32MessageBoxTest, ShowsTextTitleAndButtonsAndReportsThePressedOne) {
    const BoxCase& c = GetParam();
    // The program title is given here, but show gets its own caption; the caption check below
    // expects that caption.
    win32::Win32MessageBoxes boxes(kTitle);
    std::string caption, text;
    std::vector<bool> present, absent;
    // The callback only records what it sees while the box is up. The checks run after show
    // returns.
    winetest::DialogAnswerer answer(c.press, [&](HWND box) {
        caption = winetest::windowText(box);
        char buffer[256] = {};
        GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
        text = buffer;
        // Presence is recorded per ID and in order, so a missing control shows as false at its
        // position.
        for (int id : c.present) present.push_back(GetDlgItem(box, id) != nullptr);
        for (int id : c.absent) absent.push_back(GetDlgItem(box, id) != nullptr);
    });
    // The "\r\n" in the text must come through unchanged.
    EXPECT_EQ(boxes.show("Line one\r\nLine two", c.buttons, MessageIcon::Question, "Setup"), c.expected);
    ASSERT_TRUE(answer.found());
    EXPECT_EQ(caption, "Setup");
    EXPECT_EQ(text, "Line one\r\nLine two");
    // Comparing whole vectors also checks that every listed ID was looked up.
    EXPECT_EQ(present, std::vector<bool>(c.present.size(), true));
    EXPECT_EQ(absent, std::vector<bool>(c.absent.size(), false));
}

// Five cases: each button set, with each of its buttons pressed once.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Win32MessageBoxTest,
    ::testing::Values(BoxCase{MessageButtons::Ok, IDOK, MessageResult::Ok, {IDOK}, {IDYES, IDRETRY}},
                      BoxCase{MessageButtons::YesNo, IDYES, MessageResult::Yes, {IDYES, IDNO}, {IDOK, IDCANCEL}},
                      BoxCase{MessageButtons::YesNo, IDNO, MessageResult::No, {IDYES, IDNO}, {IDOK}},
                      BoxCase{MessageButtons::RetryCancel, IDRETRY, MessageResult::Retry, {IDRETRY, IDCANCEL},
                              {IDOK, IDYES}},
                      BoxCase{MessageButtons::RetryCancel, IDCANCEL, MessageResult::Cancel, {IDRETRY, IDCANCEL},
                              {IDOK}}));

// Window procedure that only does the default handling.
LRESULT CALLBACK plainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeWindow(const char* title) {
    // The class is registered on the first call only, and later calls reuse it. If registration
    // failed, CreateWindowExA would fail, which callers catch with ASSERT_TRUE on the handle.
    static const ATOM windowClass = [] {
        WNDCLASSA cls{};
        cls.lpfnWndProc = plainWindowProc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "PlatformTestWindow";
        return RegisterClassA(&cls);
    }();
    (void)windowClass;
    // A visible top-level window, 200 by 100, at the screen's top left.
    return CreateWindowExA(0, "PlatformTestWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(Win32MessageBoxOwnerTest, UntitledBoxCarriesTheProgramTitleAndTheActiveWindowOwnsIt) {
    // The message box comes from the machine, and show gets an empty caption.
    win32::Win32Machine machine;
    HWND window = makeWindow("Owner Window");
    ASSERT_TRUE(window);
    // The owner check below depends on this window being active when show is called.
    SetActiveWindow(window);
    ASSERT_EQ(GetActiveWindow(), window);
    std::string caption;
    HWND owner = nullptr;
    bool ownerDisabled = false;
    winetest::DialogAnswerer answer(IDOK, [&](HWND box) {
        caption = winetest::windowText(box);
        owner = GetWindow(box, GW_OWNER);
        // Read while the box is up, because the owner is disabled only during the modal box.
        ownerDisabled = !IsWindowEnabled(window);
    });
    // The empty caption falls back to the program title from the resource.
    EXPECT_EQ(machine.machine().messages.show("x", MessageButtons::Ok, MessageIcon::Exclamation, ""),
              MessageResult::Ok);
    ASSERT_TRUE(answer.found());
    EXPECT_EQ(caption, kTitle);
    EXPECT_EQ(owner, window);
    EXPECT_TRUE(ownerDisabled); // modal
    // Once show returns, the owner is enabled again.
    EXPECT_TRUE(IsWindowEnabled(window));
    DestroyWindow(window);
}

// ---------------------------------------------------------------- windows

TEST(Win32WindowListTest, FindsClosesWindowsAndRunsTheirEvents) {
    win32::Win32WindowList windows;
    HWND window = makeWindow("Platform Test Window");
    ASSERT_TRUE(window);
    // A WindowId carries the window handle's value.
    const auto id = reinterpret_cast<platform::WindowId>(window);
    const auto all = windows.topLevelWindows();
    ASSERT_NE(std::find(all.begin(), all.end(), id), all.end());
    EXPECT_EQ(windows.windowTitle(id), "Platform Test Window");

    // The close request waits in the queue until pending events run.
    ASSERT_TRUE(windows.postClose(id));
    EXPECT_TRUE(IsWindow(window));
    windows.processPendingEvents();
    // Running the pending events lets the default handling destroy the window.
    EXPECT_FALSE(IsWindow(window));
    const auto after = windows.topLevelWindows();
    EXPECT_EQ(std::find(after.begin(), after.end(), id), after.end());
    // A closed window has an empty title and cannot be closed again.
    EXPECT_EQ(windows.windowTitle(id), "");
    EXPECT_FALSE(windows.postClose(id));
}

// Counts what reaches it: paints, and WM_USER sent from another thread.
int paints = 0, userMessages = 0;
// BeginPaint and EndPaint validate the update region; without them, WM_PAINT would keep arriving
// and the count would not be one.
LRESULT CALLBACK countingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++paints;
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    // WM_USER still goes on to the default handling after it is counted.
    if (message == WM_USER) ++userMessages;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Win32WindowListTest, PendingPaintsAndMessagesFromOtherThreadsRunAndAnEmptyQueueReturns) {
    win32::Win32WindowList windows;
    WNDCLASSA cls{};
    cls.lpfnWndProc = countingWindowProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "PlatformCountingWindow";
    // The result is not checked; a second registration of the same class in one process fails.
    RegisterClassA(&cls);
    HWND window = CreateWindowExA(0, "PlatformCountingWindow", "Counting", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                  100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(window);
    // Drains what creating and showing the window queued. The counters are then reset so only the
    // events below count.
    windows.processPendingEvents(); // the first paint and the creation's messages
    paints = userMessages = 0;

    // Invalidating the whole client area gives one pending paint.
    InvalidateRect(window, nullptr, TRUE);
    windows.processPendingEvents();
    EXPECT_EQ(paints, 1);

    // Sent, not posted: it waits among the thread's sent messages.
    std::thread([window] { SendNotifyMessageA(window, WM_USER, 0, 0); }).join();
    windows.processPendingEvents();
    EXPECT_EQ(userMessages, 1);

    // With nothing pending, the call returns rather than waiting, and the counters stay as they
    // were.
    windows.processPendingEvents(); // nothing pending: nothing runs
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(userMessages, 1);
    DestroyWindow(window);
}

TEST(Win32WindowListTest, QuitRequestIsLeftForTheProgramsLoop) {
    win32::Win32WindowList windows;
    // The exit code 7 must survive processPendingEvents as the quit message's wParam.
    PostQuitMessage(7);
    windows.processPendingEvents();
    MSG message;
    // PM_REMOVE takes the quit message off the queue, so it does not reach later tests.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

// ---------------------------------------------------------------- processes

TEST(Win32ProcessesTest, ProgramIsThisFileWithItsTitleResource) {
    win32::Win32Processes processes;
    const auto info = processes.program();
    const std::string path = ownPath();
    // directory is the executable's folder, with no trailing backslash.
    EXPECT_EQ(info.directory, path.substr(0, path.find_last_of('\\')));
    EXPECT_EQ(info.baseName, "win32_platform_test");
    EXPECT_EQ(info.applicationTitle, kTitle);
}

TEST(Win32ProcessesTest, CommandLineTailIsWhatFollowsTheProgramName) {
    // Each pair is a full command line and the tail expected from it. A quoted program path may
    // hold blanks. Blanks right after the program name are dropped, but blanks inside or at the
    // end of the tail are kept. A tab also ends the name, and an unterminated quote gives an empty
    // tail.
    const std::pair<const char*, const char*> cases[] = {
        {"setup.exe", ""},
        {"setup.exe /x  y", "/x  y"},
        {"\"C:\\Setup Dir\\setup.exe\"  \"a b\" c ", "\"a b\" c "},
        {"\"C:\\Setup Dir\\setup.exe\"", ""},
        {"  C:\\setup.exe\targ", "arg"},
        {"\"unterminated quote", ""},
    };
    for (const auto& [line, tail] : cases) EXPECT_EQ(win32::Win32Processes::commandLineTail(line), tail) << line;
}

// The copies of this program started below report in a file beside them
// (see main).
std::string reportOf(const std::string& program) {
    // Replaces everything from the last dot with ".ran". For example, "C:\Start Test\child.exe"
    // gives "C:\Start Test\child.ran".
    return program.substr(0, program.find_last_of('.')) + ".ran";
}

bool waitForExit(std::uint32_t processId) {
    // Waits up to 20 seconds. The result is false if the process cannot be opened or does not end
    // in time.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return false;
    const bool ended = WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

TEST(Win32ProcessesTest, StartsAProgramThatGetsItsArguments) {
    win32::Win32Processes processes;
    ASSERT_TRUE(CreateDirectoryA("C:\\Start Test", nullptr));
    const std::string child = "C:\\Start Test\\child.exe";
    // The child is a copy of this test program; FALSE lets the copy overwrite one from an earlier
    // run.
    ASSERT_TRUE(CopyFileA(ownPath().c_str(), child.c_str(), FALSE));
    // Set before the children start and cleared at the end of the test.
    SetEnvironmentVariableA("PLATFORM_TEST_CHILD", "1");

    // A quoted program path followed by arguments, one of them quoted with a blank inside.
    const auto id = processes.start("\"" + child + "\" one \"two three\"", true);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitForExit(id));
    // The report holds the arguments after the program name, quotes included.
    EXPECT_EQ(readTextFile(reportOf(child)), "one \"two three\"");

    // false starts the child without focus. It writes the same report file again, now with
    // "quiet".
    const auto unfocused = processes.start("\"" + child + "\" quiet", false);
    ASSERT_NE(unfocused, 0u);
    ASSERT_TRUE(waitForExit(unfocused));
    EXPECT_EQ(readTextFile(reportOf(child)), "quiet");

    // A missing program and an empty command line both give process ID 0.
    EXPECT_EQ(processes.start("C:\\Start Test\\missing.exe", true), 0u);
    EXPECT_EQ(processes.start("", true), 0u);
    SetEnvironmentVariableA("PLATFORM_TEST_CHILD", nullptr);
}

TEST(Win32ProcessesTest, AProgramPathWithBlanksIsNotReadAsAShorterOne) {
    win32::Win32Processes processes;
    ASSERT_TRUE(CreateDirectoryA("C:\\Blank Dir", nullptr));
    const std::string program = "C:\\Blank Dir\\app.exe";
    // decoy is where an unquoted path cut at its first blank would lead once ".exe" is added.
    const std::string decoy = "C:\\Blank.exe";
    ASSERT_TRUE(CopyFileA(ownPath().c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(ownPath().c_str(), decoy.c_str(), FALSE));
    SetEnvironmentVariableA("PLATFORM_TEST_CHILD", "1");
    // The path is passed without quotes.
    const auto id = processes.start(program, true);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitForExit(id));
    EXPECT_TRUE(exists(reportOf(program)));
    // Only the intended program ran.
    EXPECT_FALSE(exists(reportOf(decoy)));
    SetEnvironmentVariableA("PLATFORM_TEST_CHILD", nullptr);
}

// A program in a folder named in Cyrillic and Chinese, with a Greek name,
// started with arguments beyond the code page: it finds its own file (the
// report lands beside it) and gets its arguments whole, in UTF-8.
TEST(Win32ProcessesTest, AProgramNamedInAnyScriptKnowsItsPlaceAndGetsItsArgumentsWhole) {
    win32::Win32Processes processes;
    // The folder name is a wide literal, so this test's own setup does not go through the
    // conversion under test.
    const std::wstring folder = L"C:\\\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B \u6587";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    wchar_t self[MAX_PATH] = {};
    // The wide form of this program's own path, so it can be copied into the wide-named folder.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_TRUE(CopyFileW(self, (folder + L"\\\u0394.exe").c_str(), FALSE));
    SetEnvironmentVariableA("PLATFORM_TEST_CHILD", "1");
    // The arguments are in UTF-8, with a quoted part that holds a blank; the child must write them
    // back byte for byte.
    const std::string arguments = "/D=C:\\\xCE\xA9 \xF0\x9F\x98\x80 \"\xD0\x96 \xD0\x96\"";
    // The same folder and program name in UTF-8, quoted because of the blank.
    const auto id = processes.start(
        "\"C:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B \xE6\x96\x87\\\xCE\x94.exe\" " +
            arguments,
        true);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitForExit(id));
    // Cleared before the checks below, because a failed ASSERT there would leave the test early.
    SetEnvironmentVariableA("PLATFORM_TEST_CHILD", nullptr);
    HANDLE report = CreateFileW((folder + L"\\\u0394.ran").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(report, INVALID_HANDLE_VALUE) << "no report beside the program";
    char buffer[256] = {};
    DWORD got = 0;
    // A single read of up to 256 bytes; got says how many arrived.
    ReadFile(report, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(report);
    EXPECT_EQ(std::string(buffer, got), arguments);
}

// ---------------------------------------------------------------- clock

TEST(Win32ClockTest, TimeOfDayAdvancesWithSleepInMilliseconds) {
    win32::Win32Clock clock;
    const double before = clock.secondsSinceMidnight();
    clock.sleepMilliseconds(250);
    const double after = clock.secondsSinceMidnight();
    EXPECT_GE(before, 0.0);
    EXPECT_LT(after, 86400.0);
    // A sleep across midnight makes after the smaller value, so the gap is checked only when the
    // time moved forward.
    if (after > before) { // not across midnight
        // After a 250 ms sleep, the readings must be at least 0.24 s apart, which leaves room for
        // clock resolution, and less than 5 s apart.
        EXPECT_GE(after - before, 0.24);
        EXPECT_LT(after - before, 5.0);
    }
    // Fractions of a second are there.
    bool fractional = false;
    // Takes up to 20 readings 7 ms apart and stops at the first one that has a fraction. A reading
    // can land on a whole second, hence the several tries.
    for (int i = 0; i < 20 && !fractional; ++i, clock.sleepMilliseconds(7)) {
        const double now = clock.secondsSinceMidnight();
        // Casting to long drops the fraction, so a value unequal to its truncation has one.
        fractional = now != static_cast<long>(now);
    }
    EXPECT_TRUE(fractional);
}

} // namespace
