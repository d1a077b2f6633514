#include "ExtractorFixture.h"

#include "client/pack/Record.h"
#include "client/pack/StoredTexts.h"
#include "shared/base/PathText.h"

namespace {

using namespace packtest;
using pack::AfterRun;
using pack::SPACKCfrm;

// ---------------------------------------------------------------- WriteFile

TEST_F(ExtractorFixture, WritesFilesInBlocksWithOneProgressCallPerBlock) {
    struct Case {
        std::size_t size;
        std::vector<std::int32_t> blocks;
    };
    const Case cases[] = {
        {0, {0}},
        {1, {1}},
        {300000, {128000, 128000, 44000}},
        {256000, {128000, 128000, 0}}, // a multiple of the block ends with a call for 0 bytes
    };
    for (const auto& c : cases) {
        pack::PackWriter w;
        const auto data = pattern(c.size, static_cast<unsigned>(c.size));
        w.writeFile(target + "\\sub\\dir\\f.bin", data);
        putProgram(w);
        RecordingOwner owner;
        ASSERT_EQ(extract(&owner), AfterRun::Continue);
        EXPECT_EQ(m.files.fileBytes(target + "\\sub\\dir\\f.bin"), data) << c.size;
        ASSERT_EQ(owner.calls.size(), c.blocks.size()) << c.size;
        const std::int32_t dataStart =
            packBase() + static_cast<std::int32_t>(pack::Pack_StartMarker().size() + pack::Utf8Mark_Encode().size() +
                                                   pack::PackRecord_Encode(810, target + "\\sub\\dir\\f.bin",
                                                                           std::to_string(c.size)).size());
        std::int32_t p = dataStart;
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            EXPECT_EQ(owner.calls[i], (Progress{target + "\\sub\\dir\\f.bin", static_cast<std::int32_t>(c.size), p,
                                                c.blocks[i]}))
                << c.size << " block " << i;
            p += 128000;
        }
    }
}

TEST_F(ExtractorFixture, OverwriteFlagDecidesAboutExistingFilesAndDataIsNeverTakenForRecords) {
    // The first file's data holds a complete record: it must be passed over
    // whether or not the file is written.
    const std::string hidden = pack::PackRecord_Encode(811, "evil.exe", "");
    for (const bool overwrite : {false, true}) {
        pack::PackWriter w;
        w.writeFile(target + "\\a.txt", bytesOf("new " + hidden));
        w.writeFile(target + "\\b.txt", bytesOf("bee"));
        putProgram(w);
        m.files.addFile(target + "\\a.txt", "old content");
        m.files.addFile(target + "\\b.txt", "old bee");
        RecordingOwner owner;
        extract(&owner, overwrite);
        EXPECT_EQ(*m.files.fileText(target + "\\a.txt"), overwrite ? "new " + hidden : "old content");
        EXPECT_EQ(*m.files.fileText(target + "\\b.txt"), overwrite ? "bee" : "old bee");
        EXPECT_TRUE(m.processes.started.empty());
        // Kept files make no progress calls.
        EXPECT_EQ(owner.calls.size(), overwrite ? 2u : 0u);
    }
}

TEST_F(ExtractorFixture, AReadOnlyTargetIsReplacedAndOneThatStaysFailsTheExtraction) {
    const struct {
        const char* name;
        bool readOnly, locked, replaced;
    } cases[] = {{"read-only", true, false, true}, {"in use", false, true, false},
                 {"read-only and in use", true, true, false}};
    for (const auto& c : cases) {
        pack::PackWriter w;
        w.writeFile(target + "\\app.exe", bytesOf("new program"));
        w.runProgram(target + "\\app.exe");
        putProgram(w);
        m.processes.started.clear();
        m.files.addFile(target + "\\app.exe", "planted program", {.readOnly = c.readOnly});
        if (c.locked) m.files.lockFile(target + "\\app.exe");
        extract();
        m.files.unlockFile(target + "\\app.exe");
        EXPECT_EQ(x->ExtractionFailed(), !c.replaced) << c.name;
        EXPECT_EQ(*m.files.fileText(target + "\\app.exe"), c.replaced ? "new program" : "planted program") << c.name;
        // The old file is never started in place of the pack's.
        EXPECT_EQ(m.processes.started.size(), c.replaced ? 1u : 0u) << c.name;
    }
}

TEST_F(ExtractorFixture, AFileThatCannotBeWrittenIsReportedAndLeavesNothingCutOff) {
    const struct {
        const char* name;
        bool protectedFolder;
        std::uint64_t freeBytes;
    } cases[] = {{"disk full midway", false, 150000}, {"cannot be created", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.files.setFreeSpace(std::nullopt);
        pack::PackWriter w;
        w.writeFile(target + "\\ok.txt", bytesOf("fine"));
        w.writeFile(target + "\\sub\\big.bin", std::vector<std::uint8_t>(300000, 'b'));
        w.runProgram(target + "\\ok.txt");
        putProgram(w);
        m.processes.started.clear();
        if (c.protectedFolder) m.files.protect(target + "\\sub");
        else m.files.setFreeSpace(c.freeBytes);
        extract();
        EXPECT_TRUE(x->FilesNotWritten());
        EXPECT_FALSE(m.files.isFile(target + "\\sub\\big.bin"));
        // Like any failing step it is skipped: the commands after it run.
        EXPECT_EQ(m.processes.started.size(), 1u);
    }
    m.files.setFreeSpace(std::nullopt);
    pack::PackWriter w;
    w.writeFile(target + "\\ok.txt", bytesOf("fine"));
    putProgram(w);
    extract();
    EXPECT_FALSE(x->FilesNotWritten()); // each extraction starts afresh
}

TEST_F(ExtractorFixture, ProgressPositionsPastTwoGigabytesStayPositive) {
    // A record near the end of the 32-bit range whose data lies beyond it
    // (the bytes are missing; the calls are still made).
    pack::PackWriter w;
    w.record(810, target + "\\big.bin", "2147483647");
    imageSize = 200000;
    putProgram(w);
    RecordingOwner owner;
    extract(&owner);
    ASSERT_GT(owner.calls.size(), 16000u);
    std::int64_t previous = 0;
    for (const Progress& call : owner.calls) {
        ASSERT_GT(call.position, previous);
        previous = call.position;
        EXPECT_EQ(call.size, 2147483647);
    }
    EXPECT_GT(owner.calls.back().position, std::int64_t(INT32_MAX));
}

TEST_F(ExtractorFixture, OwnersWithoutTheProgressOperationAndFailingTargetsAreSkippedQuietly) {
    pack::PackWriter w;
    w.writeFile("Q:\\nowhere\\x.txt", bytesOf("lost"));     // directory cannot be made
    w.writeFile(target + "\\", bytesOf("no name"));         // names no file
    w.writeFile(target + "\\ok.txt", bytesOf("fine"));
    putProgram(w);
    SilentOwner silent;
    extract(&silent);
    EXPECT_EQ(*m.files.fileText(target + "\\ok.txt"), "fine");

    RecordingOwner owner;
    extract(&owner);
    // Blocks of unwritable files are still reported.
    ASSERT_EQ(owner.calls.size(), 3u);
    EXPECT_EQ(owner.calls[0].path, "Q:\\nowhere\\x.txt");
    EXPECT_EQ(owner.calls[1].path, target + "\\");
    EXPECT_EQ(owner.calls[1].length, 7);
}

TEST_F(ExtractorFixture, NegativeOrNonNumericSizeMakesTheRecordInvalid) {
    pack::PackWriter w;
    w.record(810, target + "\\neg.txt", "-5");
    w.raw("xyz");
    w.runProgram("after.exe");
    w.record(810, target + "\\huge.txt", "99999999999");
    w.runProgram("last.exe");
    putProgram(w);
    extract();
    EXPECT_FALSE(m.files.isFile(target + "\\neg.txt"));
    EXPECT_FALSE(m.files.isFile(target + "\\huge.txt"));
    EXPECT_EQ(m.processes.started, (std::vector<std::string>{"\"after.exe\"", "\"last.exe\""}));
}

// ---------------------------------------------------------------- other commands

TEST_F(ExtractorFixture, RunsDeletesAndEndsInRecordOrder) {
    m.processes.info.commandLineTail = "/quiet /x";
    load();
    m.files.addFile("C:\\tmp\\gone.txt", "x");
    m.files.addFile("C:\\tmp\\hidden.txt", "x", {.hidden = true});
    pack::PackWriter w;
    w.runProgram("notepad.exe readme.txt");
    w.runProgramWithArguments("C:\\SETUP\\helper.exe");
    w.runProgram("");
    w.removeFile("C:\\tmp\\gone.txt");
    w.removeFile("C:\\tmp\\hidden.txt"); // not a normal file: kept
    w.record(999, "unknown", "");
    w.endProgram();
    w.runProgram("never.exe");
    putProgram(w);
    EXPECT_EQ(extract(), AfterRun::EndProgram);
    EXPECT_EQ(m.processes.started,
              (std::vector<std::string>{"\"notepad.exe\" readme.txt", "\"C:\\SETUP\\helper.exe\" /quiet /x"}));
    EXPECT_FALSE(m.files.isFile("C:\\tmp\\gone.txt"));
    EXPECT_TRUE(m.files.isFile("C:\\tmp\\hidden.txt"));
    EXPECT_TRUE(x->programEndRequested());
    // Once the program is ending nothing more runs.
    EXPECT_EQ(extract(), AfterRun::EndProgram);
    EXPECT_EQ(m.processes.started.size(), 2u);
}

TEST_F(ExtractorFixture, RunCommandsStartTheProgramTheyNameNotAShorterPlantedOne) {
    m.files.addFile("C:\\SETUP\\my.exe", "planted");
    m.files.addFile("C:\\SETUP\\my", "planted");
    m.files.addFile("C:\\SETUP\\my dir\\app.exe", "app");
    m.files.addFile("C:\\Program.exe", "planted");
    m.files.addFile("C:\\Program Files\\App\\app.exe", "app");
    m.files.addFile("C:\\Program Files\\App\\app.exe x", "a file whose name goes on");
    m.files.addDirectory("C:\\Tools dir");
    const struct {
        std::string command, started;
    } cases[] = {
        {"%currentdir%\\my dir\\app.exe /x", R"("C:\SETUP\my dir\app.exe" /x)"},
        {"C:\\Program Files\\App\\app.exe", R"("C:\Program Files\App\app.exe")"},
        {"C:\\Program Files\\App\\app.exe  two  spaces", R"("C:\Program Files\App\app.exe"  two  spaces)"},
        {"C:\\Program Files\\App\\app.exe x y", R"("C:\Program Files\App\app.exe x" y)"}, // the longest
        {"\"C:\\Program Files\\App\\app.exe\" /q", R"("C:\Program Files\App\app.exe" /q)"}, // quoted already
        {"notepad.exe readme.txt", R"("notepad.exe" readme.txt)"},                         // left to the search
        // Nothing names a file: the whole path, never "C:\Program".
        {"C:\\Program Files\\Gone\\app.exe /x", R"("C:\Program Files\Gone\app.exe /x")"},
        {"C:\\Tools dir\\run.exe", R"("C:\Tools dir\run.exe")"}, // a folder is no program
    };
    for (const auto& c : cases) {
        pack::PackWriter w;
        w.runProgram(c.command);
        putProgram(w);
        m.processes.started.clear();
        extract();
        EXPECT_EQ(m.processes.started, std::vector<std::string>{c.started}) << c.command;
    }
    // The extractor's own arguments follow the quoted program.
    m.processes.info.commandLineTail = "/s";
    load();
    pack::PackWriter w;
    w.runProgramWithArguments("%currentdir%\\my dir\\app.exe -v");
    putProgram(w);
    m.processes.started.clear();
    extract();
    EXPECT_EQ(m.processes.started, std::vector<std::string>{R"("C:\SETUP\my dir\app.exe" -v /s)"});
}

TEST_F(ExtractorFixture, CloseWindowDecidesWhetherTheFileAfterItIsRemoved) {
    struct Case {
        std::vector<fakes::FakeWindowList::Window> windows;
        std::int16_t status;
        bool removed;
        double seconds; // waited for the window to go
    };
    const Case cases[] = {
        {{{1, "Other"}, {2, "My Tool - readme.txt", true}}, 0, true, 0},
        {{{1, "Other"}}, -1, false, 0},                                  // no such window
        {{{2, "MY TOOL", false}}, -1, false, 25},                         // never goes: 5 tests, 5 s each
    };
    for (const auto& c : cases) {
        m.windows.windows = c.windows;
        m.files.addFile("C:\\tmp\\tool.exe", "x");
        pack::PackWriter w;
        w.closeWindow("my tool");
        w.removeFileAfterClose("C:\\tmp\\tool.exe");
        putProgram(w);
        const double elapsed = timed([&] { extract(); });
        EXPECT_EQ(x->WindowCloseStatus(), c.status);
        EXPECT_EQ(m.files.isFile("C:\\tmp\\tool.exe"), !c.removed);
        EXPECT_NEAR(elapsed, c.seconds, 0.5);
    }
}

TEST_F(ExtractorFixture, PauseWaitsTheClampedNumberOfSeconds) {
    const std::pair<std::string, double> cases[] = {
        {"0.5", 1}, {"2.5", 2.5}, {"5000", 999}, {"abc", 1}, {"", 1}, {"7", 7},
    };
    for (const auto& [text, seconds] : cases) {
        pack::PackWriter w;
        w.pause(text);
        putProgram(w);
        const double elapsed = timed([&] { extract(); });
        EXPECT_NEAR(elapsed, seconds, 0.05) << text;
        EXPECT_GT(elapsed, seconds) << text;
    }
}

// ---------------------------------------------------------------- nested packs, item filter

TEST_F(ExtractorFixture, NestedPackRunsFromItsPositionAndAMissingOneEndsTheRun) {
    // other.dat: a decoy pack at its start, the real one at position 1001.
    pack::PackWriter decoy;
    decoy.runProgram("decoy.exe");
    pack::PackWriter inner;
    inner.writeFile("%userdir%\\inner.txt", bytesOf("inner"));
    std::vector<std::uint8_t> other = decoy.bytes();
    other.resize(1000, ' ');
    other.insert(other.end(), inner.bytes().begin(), inner.bytes().end());
    m.files.addFile("C:\\SETUP\\other.dat", other);

    pack::PackWriter w;
    w.extractNestedPack("%currentdir%\\other.dat", 1001);
    w.runProgram("after-nested.exe");
    w.extractNestedPack("C:\\SETUP\\missing.dat", 1);
    w.runProgram("never.exe");
    putProgram(w);
    extract();
    EXPECT_EQ(*m.files.fileText(target + "\\inner.txt"), "inner");
    EXPECT_EQ(m.processes.started, (std::vector<std::string>{"\"after-nested.exe\""}));
}

TEST_F(ExtractorFixture, APackIsNeverEnteredAgainWhileItIsProcessed) {
    // Three records that nest the setup program's own pack, under any start
    // position before its marker: each would run the pack again.
    pack::PackWriter w;
    w.runProgram("level.exe");
    w.extractNestedPack(exe, 1);
    w.extractNestedPack("%currentdir%\\setupclient.exe", 0);
    w.extractNestedPack("c:\\setup\\SETUPCLIENT.EXE", packBase() - 10);
    w.runProgram("done.exe");
    putProgram(w);
    extract();
    EXPECT_EQ(m.processes.started, (std::vector<std::string>{"\"level.exe\"", "\"done.exe\""}));
}

TEST_F(ExtractorFixture, PacksThatNestEachOtherManyTimesOverEndWithinTheBudget) {
    // Ten packs, each nesting the next three times: 3^10 runs unbounded.
    for (int i = 0; i < 10; ++i) {
        pack::PackWriter p;
        p.runProgram("p" + std::to_string(i) + ".exe");
        for (int k = 0; k < 3; ++k) p.extractNestedPack("C:\\SETUP\\p" + std::to_string(i + 1) + ".pak", 1);
        m.files.addFile("C:\\SETUP\\p" + std::to_string(i) + ".pak", p.bytes());
    }
    pack::PackWriter last;
    last.runProgram("p10.exe");
    m.files.addFile("C:\\SETUP\\p10.pak", last.bytes());
    pack::PackWriter w;
    w.extractNestedPack("C:\\SETUP\\p0.pak", 1);
    w.runProgram("after.exe");
    putProgram(w);
    extract();
    EXPECT_EQ(m.processes.started.size(), static_cast<std::size_t>(SPACKCfrm::kMaxNestedRuns));
    EXPECT_NE(m.processes.started.back(), "\"after.exe\""); // the whole extraction ended
    // The next extraction has its budget again.
    m.processes.started.clear();
    extract();
    EXPECT_EQ(m.processes.started.size(), static_cast<std::size_t>(SPACKCfrm::kMaxNestedRuns));
}

TEST_F(ExtractorFixture, ItemFilterWritesOnlyTheMatchingFileToTheOutputPath) {
    pack::PackWriter w;
    w.runProgram("setup-helper.exe");
    w.writeFile(target + "\\one.txt", bytesOf("one"));
    w.writeFile(target + "\\Two.TXT", bytesOf("two"));
    w.removeFile("C:\\SETUP\\setupclient.exe");
    putProgram(w);
    m.files.addDirectory("C:\\out");
    x->SPackC_ExtractPack(exe, target, true, nullptr, "two.txt", "C:\\out\\picked.txt");
    EXPECT_EQ(*m.files.fileText("C:\\out\\picked.txt"), "two");
    EXPECT_FALSE(m.files.isFile(target + "\\one.txt"));
    EXPECT_FALSE(m.files.isFile(target + "\\Two.TXT"));
    EXPECT_TRUE(m.processes.started.empty());
    EXPECT_TRUE(m.files.isFile(exe));
}

TEST_F(ExtractorFixture, ItemFilterPassesTheEndRecordOverWithoutEndingTheProgram) {
    pack::PackWriter w;
    w.endProgram();
    w.writeFile(target + "\\late.txt", bytesOf("late"));
    putProgram(w);
    m.files.addDirectory("C:\\out");
    EXPECT_EQ(x->SPackC_ExtractPack(exe, target, true, nullptr, "late.txt", "C:\\out\\late.txt"), AfterRun::Continue);
    EXPECT_EQ(m.files.fileText("C:\\out\\late.txt"), "late");
    EXPECT_FALSE(x->programEndRequested());
    // Without the filter the end record ends the run before the file.
    EXPECT_EQ(extract(), AfterRun::EndProgram);
    EXPECT_FALSE(m.files.isFile(target + "\\late.txt"));
}

TEST_F(ExtractorFixture, APackBehindAProgramImageLargerThanTheMarkerWindowIsFound) {
    // A program image of 600,000 bytes whose headers say so, then the pack.
    std::string image(600000, '\0');
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    image[0] = 'M';
    image[1] = 'Z';
    put(0x3C, 0x40);
    image.replace(0x40, 4, std::string("PE\0\0", 4));
    image[0x40 + 6] = 1;               // one section
    put(0x40 + 24 + 16, 600000 - 0x200); // raw size
    put(0x40 + 24 + 20, 0x200);          // raw pointer
    pack::PackWriter w;
    w.writeFile(target + "\\found.txt", bytesOf("found"));
    std::vector<std::uint8_t> bytes(image.begin(), image.end());
    bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
    m.files.addFile(exe, bytes);
    extract();
    EXPECT_EQ(*m.files.fileText(target + "\\found.txt"), "found");
    // An explicit start position is taken as given: the window from there
    // does not reach the marker.
    m.files.deleteFile(target + "\\found.txt");
    x->SPackC_ProcessPack(exe, 2, "", "");
    EXPECT_FALSE(m.files.isFile(target + "\\found.txt"));
}

TEST_F(ExtractorFixture, WithoutAMarkerNothingHappens) {
    std::vector<std::uint8_t> bytes = pattern(300000, 3);
    const std::string rec = pack::PackRecord_Encode(811, "x.exe", "");
    bytes.insert(bytes.end(), rec.begin(), rec.end());
    m.files.addFile(exe, bytes);
    extract();
    EXPECT_TRUE(m.processes.started.empty());
}

// ---------------------------------------------------------------- prompts

// Scripts the user: on the n-th processing of window events, do something.
struct PromptFixture : ExtractorFixture {
    std::vector<std::pair<int, std::function<void()>>> script;
    int eventRuns = 0;
    std::string accessCode() const { return pack::Record_Decode(pack::stored::kAccessCodeDefault, pack::stored::kPackKey); }

    void SetUp() override {
        ExtractorFixture::SetUp();
        m.windows.onPendingEvents = [this] {
            ++eventRuns;
            for (auto& [at, action] : script)
                if (at == eventRuns) action();
        };
    }
    void type(int at, const std::string& text) { script.emplace_back(at, [this, text] { form.setText(SPACKCfrm::t1, text); }); }
    void click(int at) { script.emplace_back(at, [this] { x->click(SPACKCfrm::c1); }); }

    void putUserDirPack() {
        pack::PackWriter w;
        w.writeFile("?\\a.txt", bytesOf("A"));
        w.writeFile("?\\sub\\b.txt", bytesOf("B"));
        w.runProgram("after.exe");
        putProgram(w);
    }
};

TEST_F(PromptFixture, AccessCodeThenDirectoryAreAskedOnceForAllUserDirectoryRecords) {
    putUserDirPack();
    type(3, accessCode());
    click(4);
    // At the directory prompt: Ok first with a text not ending in "\", then the "\".
    type(400, "D:\\Mine");
    click(401);
    type(450, "D:\\Mine\\");
    m.files.addDirectory("D:\\");
    ASSERT_EQ(extract(), AfterRun::Continue);
    EXPECT_EQ(*m.files.fileText("D:\\Mine\\a.txt"), "A");
    EXPECT_EQ(*m.files.fileText("D:\\Mine\\sub\\b.txt"), "B");
    EXPECT_EQ(m.processes.started, (std::vector<std::string>{"\"after.exe\""}));
    EXPECT_TRUE(x->AccessGranted());
    EXPECT_FALSE(form.control(platform::kFormItself).visible);
    EXPECT_EQ(form.control(SPACKCfrm::t1).mask, '\0');
    const std::string title = pack::Record_Decode(pack::stored::kExtractorTitle, pack::stored::kPackKey);
    EXPECT_EQ(form.control(platform::kFormItself).text, title + " v1.3");
    EXPECT_EQ(form.control(SPACKCfrm::l1).text,
              pack::Record_Decode(pack::stored::kDirectoryPromptText, pack::stored::kPackKey) + ":");
    // The access prompt showed its own texts first, with the mask.
    const std::string prompt = pack::Record_Decode(pack::stored::kAccessPromptText, pack::stored::kPackKey) + "...";
    EXPECT_NE(std::find(form.textLog.begin(), form.textLog.end(), std::make_pair(SPACKCfrm::l1, prompt)),
              form.textLog.end());

    // A second run asks the directory again, but never the code.
    script.clear();
    eventRuns = 0;
    type(2, "E:\\Other\\");
    click(3);
    m.files.addDirectory("E:\\");
    extract();
    EXPECT_EQ(*m.files.fileText("E:\\Other\\a.txt"), "A");
}

TEST_F(PromptFixture, NoOkWithinFifteenSecondsEndsTheRun) {
    putUserDirPack();
    const double elapsed = timed([&] { extract(); });
    EXPECT_EQ(x->PromptSeconds(), 15);
    EXPECT_NEAR(elapsed, 15.0, 0.5);
    EXPECT_TRUE(m.processes.started.empty());
    EXPECT_TRUE(form.control(platform::kFormItself).visible);
    EXPECT_FALSE(x->AccessGranted());
}

TEST_F(PromptFixture, WrongCodeEndsTheRunAndEmptiesTheBox) {
    putUserDirPack();
    type(2, accessCode() + "x");
    click(3);
    extract();
    EXPECT_TRUE(m.processes.started.empty());
    EXPECT_EQ(form.control(SPACKCfrm::t1).text, "");
    EXPECT_FALSE(x->AccessGranted());
}

TEST_F(PromptFixture, AccessCodeIsASettingOfTheExtractor) {
    load({.accessCodeScrambled = pack::Record_Encode("open sesame", pack::stored::kPackKey)});
    putUserDirPack();
    type(2, "open sesame");
    click(3);
    // The access prompt waits in one-second steps: the directory comes later.
    type(300, "D:\\X\\");
    click(301);
    m.files.addDirectory("D:\\");
    extract();
    EXPECT_TRUE(x->AccessGranted());
    EXPECT_TRUE(m.files.isFile("D:\\X\\a.txt"));
}

TEST_F(PromptFixture, ClosingTheWindowAtThePromptEndsTheProgram) {
    putUserDirPack();
    type(2, accessCode());
    click(3);
    // The user closes the window: it stays until the program ends.
    script.emplace_back(10, [this] { EXPECT_TRUE(x->closeRequested()); });
    EXPECT_EQ(extract(), AfterRun::EndProgram);
    EXPECT_TRUE(m.processes.started.empty());
}

// ---------------------------------------------------------------- load, stand-alone mode, wrapper

TEST_F(ExtractorFixture, LoadPreparesStateAndStandAloneModeExtractsItsOwnPackThenEnds) {
    EXPECT_EQ(x->PackKey(), pack::stored::kPackKey);
    EXPECT_EQ(x->ExtractorDir(), "C:\\SETUP\\");
    EXPECT_EQ(x->WindowsDir(), "C:\\WINDOWS\\");
    EXPECT_EQ(x->WindowCloseStatus(), -1);

    m.processes.info = {"C:\\Tools", "spc", "SPC_", ""};
    pack::PackWriter w;
    w.writeFile("%currentdir%\\out\\f.txt", bytesOf("stand-alone"));
    w.writeFile("%userdir%\\g.txt", bytesOf("g")); // no target: "\g.txt"
    std::vector<std::uint8_t> bytes = pattern(4000);
    bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
    m.files.addFile("C:\\Tools\\spc.exe", bytes);
    SPACKCfrm standAlone(machine, form);
    EXPECT_EQ(standAlone.Form_Load(), AfterRun::EndProgram);
    EXPECT_EQ(*m.files.fileText("C:\\Tools\\out\\f.txt"), "stand-alone");
    EXPECT_EQ(standAlone.TargetDir(), "");
}

TEST_F(ExtractorFixture, WrapperLoadsTheFormOnceAndKeepsItsState) {
    pack::GFSPackmod mod(machine, form);
    pack::PackWriter w;
    w.writeFile("%userdir%\\f.txt", bytesOf("f"));
    putProgram(w);
    RecordingOwner owner;
    EXPECT_EQ(mod.GFSPack_ExtractPack(exe, target, true, &owner), AfterRun::Continue);
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(*m.files.fileText(target + "\\f.txt"), "f");
    // The target stays for the expansion of the script's paths.
    EXPECT_EQ(mod.GFSPack_ExpandPath("%userdir%\\bin\\app.exe"), target + "\\bin\\app.exe");
    // An empty target keeps the previous one.
    mod.form().SPackC_ExtractPack(exe, "", false, nullptr, "", "");
    EXPECT_EQ(mod.form().TargetDir(), target);
}

// ---------------------------------------------------------------- helper actions

TEST_F(ExtractorFixture, WaitCountsRealTimeAcrossMidnightAndClockChanges) {
    struct Case {
        double startAt;
        double jumpAfter; // seconds into the wait; < 0: no jump
        double jumpBy;
    };
    const Case cases[] = {
        {12 * 3600.0, -1, 0},
        {86400.0 - 3.0, -1, 0},     // across midnight
        {10 * 3600.0, 4, 3600},     // clock set forward an hour
        {10 * 3600.0, 4, -3600},    // and back
        {86400.0 - 2.0, 4, 3600},   // both
    };
    for (const auto& c : cases) {
        m.clock.now = c.startAt;
        double realElapsed = 0;
        bool jumped = false;
        m.clock.onRead = nullptr;
        const std::size_t sleepsBefore = m.clock.sleeps.size();
        m.windows.onPendingEvents = [&] {
            const double real = 0.01 * static_cast<double>(m.clock.sleeps.size() - sleepsBefore);
            if (c.jumpAfter >= 0 && !jumped && real >= c.jumpAfter) {
                jumped = true;
                m.clock.advance(c.jumpBy < 0 ? 86400.0 + c.jumpBy : c.jumpBy);
            }
        };
        x->SPackC_Wait(10.0f);
        realElapsed = 0.01 * static_cast<double>(m.clock.sleeps.size() - sleepsBefore);
        EXPECT_NEAR(realElapsed, 10.0, 0.1) << c.startAt << " " << c.jumpBy;
    }
    m.windows.onPendingEvents = nullptr;
    // A wait of 0 ends at the first reading after the start.
    EXPECT_LT(timed([&] { x->SPackC_Wait(0.0f); }), 0.05);
}

TEST_F(ExtractorFixture, FindWindowByTitleModes) {
    m.windows.windows = {{1, ""}, {2, "Readme - Editor"}, {3, "EDITOR"}};
    struct Case {
        std::string text;
        std::int16_t caseMode, matchMode, action, result;
        std::vector<platform::WindowId> closed;
    };
    const Case cases[] = {
        {"", 0, -1, -1, 0, {}},
        {"editor", 0, -1, -1, -1, {}},
        {"editor", -1, -1, -1, 0, {}},      // exact case: no match
        {"Editor", -1, -1, 0, -1, {2}},     // contained, closed
        {"editor", 0, 0, -1, -1, {}},       // equal after upper-casing: window 3
        {"Readme", -1, 0, -1, 0, {}},       // equality needed
        {"Readme", -1, -1, 5, 0, {}},       // unknown action
        {"Readme", -1, 7, -1, 0, {}},       // unknown match mode
    };
    for (const auto& c : cases) {
        m.windows.windows = {{1, ""}, {2, "Readme - Editor"}, {3, "EDITOR"}};
        m.windows.closeRequests.clear();
        EXPECT_EQ(x->SPackC_FindWindowByTitle(c.text, c.caseMode, c.matchMode, c.action), c.result) << c.text;
        EXPECT_EQ(m.windows.closeRequests, c.closed) << c.text;
    }
}

TEST_F(ExtractorFixture, DirectoryChainsAndPathSplitting) {
    EXPECT_TRUE(x->SPackC_CreateDirectoryChain("C:\\Program Files\\A\\B\\C\\"));
    for (const char* d : {"C:\\Program Files\\A", "C:\\Program Files\\A\\B", "C:\\Program Files\\A\\B\\C"})
        EXPECT_TRUE(m.files.isDirectory(d)) << d;
    EXPECT_TRUE(x->SPackC_CreateDirectoryChain("C:\\Program Files\\A"));
    EXPECT_FALSE(x->SPackC_CreateDirectoryChain(""));
    std::string deep = "C:\\D";
    for (int i = 0; i < 101; ++i) deep += "\\d";
    EXPECT_FALSE(x->SPackC_CreateDirectoryChain(deep));
    std::string fine = "C:\\E";
    for (int i = 0; i < 98; ++i) fine += "\\e";
    EXPECT_TRUE(x->SPackC_CreateDirectoryChain(fine)); // the depth counter was reset

    EXPECT_EQ(SPACKCfrm::SPackC_DirectoryOfPath("name"), "");
    EXPECT_EQ(shared::fileNameOfPath("name"), "");
    EXPECT_EQ(SPACKCfrm::SPackC_DirectoryOfPath("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(shared::fileNameOfPath("C:\\a\\"), "");
    EXPECT_EQ(SPACKCfrm::SPackC_DirectoryOfPath("C:\\a\\b.txt"), "C:\\a\\");
    EXPECT_EQ(shared::fileNameOfPath("C:\\a\\b.txt"), "b.txt");
}

} // namespace
