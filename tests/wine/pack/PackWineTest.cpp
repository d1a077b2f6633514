// The extractor on real Windows (Wine): a real pack appended to a real
// program, real files, real programs and windows.
#include "client/pack/Extractor.h"
#include "client/pack/PackWriter.h"
#include "client/pack/Record.h"
#include "client/pack/SPACKCfrmLayout.h"
#include "client/pack/StoredTexts.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/platform/Win32Machine.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Build paths are Linux paths; Wine shows the Linux root as drive Z:.
std::string windowsPath(std::string linuxPath) {
    // Example: "/tmp/b/x.exe" becomes "Z:\tmp\b\x.exe".
    for (char& c : linuxPath)
        if (c == '/') c = '\\';
    return "Z:" + linuxPath;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The marker text makes a missing file fail a string comparison with a readable value, rather
    // than looking the same as an empty file.
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool fileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    // A directory at the path counts as absent.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    // Polls every 50 ms and checks once more after the time is up, so a 15000 ms wait makes up to
    // 301 checks.
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (condition()) return true;
        Sleep(50);
    }
    return condition();
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Serves as both the pack owner and its own progress receiver, recording only the length argument
// of each progress report.
class Owner final : public pack::PackOwner, public pack::Msg810Receiver {
public:
    std::vector<std::int64_t> chunks;
    pack::Msg810Receiver* progressReceiver() override { return this; }
    void SPackC_ReceiveMsg810Info(const std::string&, std::int64_t, std::int64_t, std::int64_t length) override {
        chunks.push_back(length);
    }
};

struct PackOnWindows : ::testing::Test {
    win32::Win32Machine machine;
    win32forms::EventForwarder events;
    // Declared after events, so the forwarder already exists when the form is built around it. The
    // extractor is made only in SetUp, after the window has been created.
    win32forms::Win32Form window{GetModuleHandleA(nullptr), pack::SPACKCfrm_Layout(), events};
    std::unique_ptr<pack::SPACKCfrm> extractor;
    std::string dir;    // with "\"
    std::string target; // with "\"

    void SetUp() override {
        // The window of the previous test posted a quit message when it was
        // destroyed; a pending quit would keep timers from ever firing.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets its own folder named after the test, e.g.
        // "C:\packtest\RunProgramStartsARealProgram\". Failures of CreateDirectoryA are not
        // checked, so a folder left by an earlier run is reused.
        dir = std::string("C:\\packtest\\") + info->name() + "\\";
        target = dir + "target\\";
        CreateDirectoryA("C:\\packtest", nullptr);
        CreateDirectoryA(dir.c_str(), nullptr);
        ASSERT_TRUE(window.create());
        extractor = std::make_unique<pack::SPACKCfrm>(machine.machine(), window);
        // Routes the form's window events to this test's extractor; it must point at the new
        // extractor before Form_Load runs.
        events.target = extractor.get();
        ASSERT_EQ(extractor->Form_Load(), pack::AfterRun::Continue);
    }

    // A copy of a real program with the pack appended.
    std::string makeProgramWithPack(const std::string& program, const std::string& name, const pack::PackWriter& w) {
        const std::string path = dir + name;
        EXPECT_TRUE(CopyFileA(windowsPath(program).c_str(), path.c_str(), FALSE)) << program;
        // Append mode writes the pack bytes after the copied program image, producing one file
        // with the pack behind the program.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(w.bytes().data()), static_cast<std::streamsize>(w.bytes().size()));
        return path;
    }
};

TEST_F(PackOnWindows, FilesLandInTheTargetAndInPlaceholderDirectories) {
    const std::string big(300000, 'q');
    pack::PackWriter w;
    w.writeFile("%userdir%\\sub\\deeper\\a.txt", bytesOf("alpha"));
    w.writeFile("%userdir%\\big.bin", bytesOf(big));
    w.writeFile("%currentdir%\\beside.txt", bytesOf("beside"));
    w.writeFile("%windir%\\packtest-win.txt", bytesOf("win"));
    w.writeFile("%winsys32dir%\\packtest-sys.txt", bytesOf("sys"));
    const std::string setup = makeProgramWithPack(PACK_HELPER_EXE, "setup.exe", w);
    Owner owner;
    EXPECT_EQ(extractor->SPackC_ExtractPack(setup, target, true, &owner, "", ""), pack::AfterRun::Continue);
    EXPECT_EQ(readFile(target + "sub\\deeper\\a.txt"), "alpha");
    EXPECT_TRUE(readFile(target + "big.bin") == big);
    EXPECT_EQ(readFile(extractor->ExtractorDir() + "beside.txt"), "beside");
    EXPECT_EQ(readFile(extractor->WindowsDir() + "packtest-win.txt"), "win");
    EXPECT_EQ(readFile(extractor->WindowsDir() + "SYSTEM32\\packtest-sys.txt"), "sys");
    // One progress report per piece of up to 128000 bytes: "alpha" gives 5, the 300000-byte file
    // gives 128000 + 128000 + 44000, then "beside" 6, "win" 3 and "sys" 3.
    EXPECT_EQ(owner.chunks, (std::vector<std::int64_t>{5, 128000, 128000, 44000, 6, 3, 3}));
}

TEST_F(PackOnWindows, ExistingFileIsKeptOrReplacedByTheOverwriteFlag) {
    pack::PackWriter w;
    w.writeFile("%userdir%\\keep.txt", bytesOf("from pack"));
    w.writeFile("%userdir%\\after.txt", bytesOf("after"));
    const std::string setup = makeProgramWithPack(PACK_HELPER_EXE, "setup.exe", w);
    CreateDirectoryA(target.c_str(), nullptr);
    // The file already in the target lets the overwrite flag decide: false keeps "mine" while
    // still extracting after.txt, and true replaces it.
    std::ofstream(target + "keep.txt", std::ios::binary) << "mine";
    extractor->SPackC_ExtractPack(setup, target, false, nullptr, "", "");
    EXPECT_EQ(readFile(target + "keep.txt"), "mine");
    EXPECT_EQ(readFile(target + "after.txt"), "after");
    extractor->SPackC_ExtractPack(setup, target, true, nullptr, "", "");
    EXPECT_EQ(readFile(target + "keep.txt"), "from pack");
}

TEST_F(PackOnWindows, RunProgramStartsARealProgram) {
    const std::string helper = dir + "helper.exe";
    ASSERT_TRUE(CopyFileA(windowsPath(PACK_HELPER_EXE).c_str(), helper.c_str(), FALSE));
    pack::PackWriter w;
    w.runProgram(helper + " touch " + dir + "ran.txt");
    const std::string setup = makeProgramWithPack(PACK_HELPER_EXE, "setup.exe", w);
    extractor->SPackC_ExtractPack(setup, target, true, nullptr, "", "");
    // The file shows before its bytes do: wait for what the program writes.
    EXPECT_TRUE(waitFor([&] { return readFile(dir + "ran.txt") == "ran"; }, 15000));
    EXPECT_EQ(readFile(dir + "ran.txt"), "ran");
}

TEST_F(PackOnWindows, CloseWindowClosesARealWindowAndTheFileAfterItIsRemoved) {
    const std::string program = dir + "closeme.exe";
    ASSERT_TRUE(CopyFileA(windowsPath(PACK_HELPER_EXE).c_str(), program.c_str(), FALSE));
    const std::string title = "Pack Helper Window " + std::to_string(GetCurrentProcessId());
    // The process ID in the title keeps it unique among parallel runs. The helper shows its window
    // until it is closed.
    ASSERT_NE(machine.processes.start("\"" + program + "\" window " + title, false), 0u);
    ASSERT_TRUE(waitFor([&] { return FindWindowA(nullptr, title.c_str()) != nullptr; }, 15000));

    pack::PackWriter w;
    // The pattern differs from the real title only in letter case, and the test expects the window
    // closed, so the extractor's title match ignores case.
    w.closeWindow("pack helper WINDOW " + std::to_string(GetCurrentProcessId()));
    w.removeFileAfterClose(program);
    const std::string setup = makeProgramWithPack(PACK_HELPER_EXE, "setup.exe", w);
    extractor->SPackC_ExtractPack(setup, target, true, nullptr, "", "");
    EXPECT_EQ(FindWindowA(nullptr, title.c_str()), nullptr);
    EXPECT_EQ(extractor->WindowCloseStatus(), 0);
    EXPECT_FALSE(fileExists(program));
}

TEST_F(PackOnWindows, CloseWindowWithoutAMatchKeepsTheFile) {
    const std::string program = dir + "stays.exe";
    ASSERT_TRUE(CopyFileA(windowsPath(PACK_HELPER_EXE).c_str(), program.c_str(), FALSE));
    pack::PackWriter w;
    w.closeWindow("no window has this title 4711");
    w.removeFileAfterClose(program);
    const std::string setup = makeProgramWithPack(PACK_HELPER_EXE, "setup.exe", w);
    extractor->SPackC_ExtractPack(setup, target, true, nullptr, "", "");
    // When no window matches, the status is -1 and the file named for removal stays.
    EXPECT_EQ(extractor->WindowCloseStatus(), -1);
    EXPECT_TRUE(fileExists(program));
}

TEST_F(PackOnWindows, StandAloneProgramExtractsItsOwnPackAndEnds) {
    pack::PackWriter w;
    w.writeFile("%currentdir%\\out\\hello.txt", bytesOf("hello from spc"));
    w.writeFile("%userdir%\\rooted.txt", bytesOf("no target")); // "\rooted.txt": the current drive's root
    const std::string spc = makeProgramWithPack(SPC_EXE, "myspc.exe", w);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Started with the test folder as its current directory, so "%currentdir%" resolves there and
    // a path starting with "\" lands at the root of drive C:.
    std::string line = "\"" + spc + "\"";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &startup,
                               &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    // Preset to a value other than 0, so a failed GetExitCodeProcess still fails the check below.
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(readFile(dir + "out\\hello.txt"), "hello from spc");
    EXPECT_EQ(readFile("C:\\rooted.txt"), "no target");
}

// The user, played by a thread timer: the extractor's waits dispatch its
// messages, so each tick types into the real text box or clicks the real
// button, one step per tick.
struct ScriptedUser {
    // Static because a thread timer callback gets no context pointer. Each test sets form, steps
    // and next before starting the timer.
    static inline win32forms::Win32Form* form = nullptr;
    struct Step {
        std::string promptEnd; // "..." at the access prompt, ":" at the directory prompt
        std::string text;      // typed, then Ok is clicked
    };
    static inline std::vector<Step> steps;
    static inline std::size_t next = 0;

    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!form || next >= steps.size() || !form->isVisible(platform::kFormItself)) return;
        const std::string label = form->text(pack::SPACKCfrm::l1);
        const std::string& end = steps[next].promptEnd;
        // Acts only once the label ends with the step's prompt ending. Ticks that arrive before
        // the prompt is shown, or while it shows another prompt, do nothing, so one step is used
        // per matching prompt.
        if (label.size() < end.size() || label.compare(label.size() - end.size(), end.size(), end) != 0) return;
        SetWindowTextA(form->controlWindow(pack::SPACKCfrm::t1), steps[next].text.c_str());
        // BM_CLICK presses the real Ok button just as a user would, after the typed text is in the
        // box.
        SendMessageA(form->controlWindow(pack::SPACKCfrm::c1), BM_CLICK, 0, 0);
        ++next;
    }
};

TEST_F(PackOnWindows, UserDirectoryIsAskedInTheRealWindowAfterTheAccessCode) {
    const std::string userDir = dir + "chosen\\";
    pack::PackWriter w;
    w.writeFile("?\\picked.txt", bytesOf("picked"));
    w.writeFile("?\\sub\\second.txt", bytesOf("second"));
    const std::string setup = makeProgramWithPack(PACK_HELPER_EXE, "setup.exe", w);
    ScriptedUser::form = &window;
    ScriptedUser::steps = {{"...", pack::Record_Decode(pack::stored::kAccessCodeDefault, pack::stored::kPackKey)},
                          {":", userDir}};
    ScriptedUser::next = 0;
    // A thread timer with no window fires only while this thread dispatches messages, which
    // happens inside the extractor's waits during SPackC_ExtractPack.
    const UINT_PTR timer = SetTimer(nullptr, 0, 150, &ScriptedUser::tick);
    extractor->SPackC_ExtractPack(setup, target, true, nullptr, "", "");
    KillTimer(nullptr, timer);
    // Both steps were used: the access code was accepted and then the directory was typed, so the
    // "?" files land in userDir.
    EXPECT_EQ(ScriptedUser::next, 2u);
    EXPECT_TRUE(extractor->AccessGranted());
    EXPECT_EQ(readFile(userDir + "picked.txt"), "picked");
    EXPECT_EQ(readFile(userDir + "sub\\second.txt"), "second");
    EXPECT_FALSE(window.isVisible(platform::kFormItself));
}

TEST_F(PackOnWindows, WrongAccessCodeInTheRealWindowEndsTheRun) {
    pack::PackWriter w;
    w.writeFile("?\\never.txt", bytesOf("never"));
    w.writeFile("%userdir%\\after.txt", bytesOf("after"));
    const std::string setup = makeProgramWithPack(PACK_HELPER_EXE, "setup.exe", w);
    ScriptedUser::form = &window;
    ScriptedUser::steps = {{"...", "not the code"}};
    ScriptedUser::next = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 150, &ScriptedUser::tick);
    extractor->SPackC_ExtractPack(setup, target, true, nullptr, "", "");
    KillTimer(nullptr, timer);
    EXPECT_FALSE(extractor->AccessGranted());
    // After the wrong code the text box is cleared, nothing after the prompt is extracted, and the
    // form stays visible.
    EXPECT_EQ(window.text(pack::SPACKCfrm::t1), "");
    EXPECT_FALSE(fileExists(target + "after.txt"));
    EXPECT_TRUE(window.isVisible(platform::kFormItself)); // the form stays shown
}

} // namespace
