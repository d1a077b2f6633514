#include "tests/unit/client/InstallFixture.h"
#include "shared/base/PlainFile.h"

namespace wizardtest {
namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

TEST_F(InstallTest, RunInstallsEveryFileWritesTheRegistryAndMovesToPageFive) {
    const char* methods[] = {"", "huffman", "rle", "rle huffman", "huffman rle", "lz77", "lz77 rle huffman", "zlib"};
    for (unsigned i = 0; i < std::size(methods); ++i)
        addFile("file" + std::to_string(i) + ".bin", methods[i], sample(2000 + 300 * i, i));
    script.RegistryEntries = {{kHkcu, "Software\\Demo", "Path", "%userdir%"},
                              {kHkcu, "Software\\Demo\\Settings", "", "default text"}};
    buildSetup();
    install();

    for (const auto& [path, bytes] : expected) EXPECT_EQ(m.files.fileBytes(path), bytes) << path;
    // Values are written as the script gives them, placeholders and all.
    EXPECT_EQ(m.registry.stringValue(0x80000001u, "Software\\Demo", "Path"), "%userdir%");
    EXPECT_EQ(m.registry.stringValue(0x80000001u, "Software\\Demo\\Settings", ""), "default text");
    // The script was decompressed in place and read; it stays until page 5.
    EXPECT_EQ(m.files.fileBytes(kScriptPath), InstallFile_Serialize(script));
    EXPECT_EQ(wizard.Script, script);
    EXPECT_EQ(wizard.TargetDir, kTarget);

    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_EQ(statusTexts(), (std::vector<std::string>{"Copying files, please wait...", "Decompressing, please wait...",
                                                       "Creating registry entries...", "Finished successfully."}));
    EXPECT_EQ(m.clock.sleeps, (std::vector<std::uint32_t>{500, 500, 500, 250}));
    EXPECT_EQ(wizard.CurrentPage, 5);
    EXPECT_EQ(wizard.FirstPage, 5);
    EXPECT_EQ(wizard.LastPage, 7);
    EXPECT_FALSE(form.isEnabled(GUIBackCommand));
    EXPECT_TRUE(form.isEnabled(GUINextCommand));
}

// Files behind the script are decoded as they are written, files before it
// in place after the copy: where the script stands changes nothing that is
// installed, and a compressed file the script does not list stays as the
// pack carries it either way.
class ScriptPlace : public InstallTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScriptPlace, ChangesNothingInstalled) {
    const char* methods[] = {"", "zlib", "huffman", "rle huffman", "lz77", "lz77 rle huffman", "zlib"};
    for (unsigned i = 0; i < std::size(methods); ++i)
        addFile("file" + std::to_string(i) + ".bin", methods[i], sample(150000 + 1000 * i, i));
    const std::vector<std::uint8_t> unlisted = compression::encode::CompressFile("zlib", sample(4000, 9)).value();
    carried.emplace_back("%userdir%\\unlisted.z", unlisted);
    expected[std::string(kTarget) + "unlisted.z"] = unlisted;
    buildSetup(true, GetParam());
    install();

    ASSERT_EQ(wizard.CurrentPage, 5);
    EXPECT_TRUE(m.messages.shown.empty());
    for (const auto& [path, bytes] : expected) EXPECT_EQ(m.files.fileBytes(path), bytes) << path;
    EXPECT_EQ(m.files.fileBytes(kScriptPath), InstallFile_Serialize(script));
    EXPECT_EQ(filesBelow(kTarget).size(), expected.size());  // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Pack, ScriptPlace, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "ScriptLast" : "ScriptFirst"); });

TEST_F(InstallTest, ButtonsAreDisabledWhileTheRunWorksAndAbortStaysEnabled) {
    addFile("demo.exe", "zlib", sample(1000, 3));
    addFile("data.bin", "", sample(300000, 4));
    buildSetup();
    readyToInstall();
    int looks = 0;
    m.windows.onPendingEvents = [&] {
        ++looks;
        EXPECT_FALSE(form.isEnabled(GUIBackCommand));
        EXPECT_FALSE(form.isEnabled(GUI4InstallCommand));
        EXPECT_FALSE(form.isEnabled(GUINextCommand));
        EXPECT_TRUE(form.isEnabled(GUIAbortCommand));
    };
    press(GUI4InstallCommand);
    m.windows.onPendingEvents = nullptr;
    EXPECT_EQ(looks, 1 + 1 + 3 + 2);  // the chunks of three files, then one look per listed file
    EXPECT_EQ(wizard.CurrentPage, 5);
}

struct SpaceCase {
    const char* name;
    std::uint64_t freeBytes;  // the setup needs 1536
    std::vector<MessageResult> answers;
    bool asks, installs;
};
void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }
class SpaceCheck : public InstallTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceCheck, AsksOnlyWhenTheFreeSpaceIsBelowTheRequiredSize) {
    const SpaceCase& c = GetParam();
    addFile("demo.exe", "", sample(100, 1));
    buildSetup();
    readyToInstall();
    m.drives.drives["C:\\"].freeBytes = c.freeBytes;
    m.messages.answers = {c.answers.begin(), c.answers.end()};
    press(GUI4InstallCommand);

    ASSERT_EQ(m.messages.shown.size(), c.asks ? 1u : 0u);
    if (c.asks) {
        EXPECT_EQ(m.messages.shown[0].text, "The space on drive \nC:\\\nseems to be insufficient. Continue anyway ?");
        EXPECT_EQ(m.messages.shown[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(m.messages.shown[0].icon, MessageIcon::Question);
        EXPECT_EQ(m.messages.shown[0].title, "Setup");
    }
    EXPECT_EQ(m.files.isFile(std::string(kTarget) + "demo.exe"), c.installs);
    if (!c.installs) {
        // Nothing changed: same page, label, buttons and total.
        EXPECT_EQ(wizard.CurrentPage, 4);
        EXPECT_TRUE(statusTexts().empty());
        EXPECT_TRUE(form.isEnabled(GUIBackCommand));
        EXPECT_TRUE(form.isEnabled(GUI4InstallCommand));
        EXPECT_FALSE(form.isEnabled(GUINextCommand));
        EXPECT_EQ(wizard.ExtractedBytes, 0);
        EXPECT_TRUE(wizard.TargetDir.empty());
        // Nothing extracted: the setup folder has only the empty name the
        // setup holds for its script, which the wizard does not see.
        EXPECT_FALSE(shared::isPlainFile(machine.files, kScriptPath));
        EXPECT_EQ(m.files.fileText(kScriptPath), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpaceCheck,
                         ::testing::Values(SpaceCase{"EqualIsEnough", 1536, {}, false, true},
                                           SpaceCase{"ShortAnsweredNo", 1535, {MessageResult::No}, true, false},
                                           SpaceCase{"ShortAnsweredYes", 0, {MessageResult::Yes}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- progress

TEST_F(InstallTest, ExtractionBarMeasuresThePackBehindTheProgramPart) {
    addFile("big.bin", "", sample(5 * 128000 + 1000, 4));
    buildSetup();
    readyToInstall();
    std::vector<std::int16_t> blocks;
    m.windows.onPendingEvents = [&] {
        if (form.text(GUI4ProgressLabel) == "Copying files, please wait...") blocks.push_back(runBarBlocks());
    };
    press(GUI4InstallCommand);
    m.windows.onPendingEvents = nullptr;

    EXPECT_EQ(wizard.PackLength, static_cast<std::int64_t>(packLength));
    ASSERT_GE(blocks.size(), 7u);
    EXPECT_TRUE(std::is_sorted(blocks.begin(), blocks.end()));
    // The bar grows with the big file's chunks instead of filling early...
    EXPECT_LT(blocks[2], 10);
    EXPECT_GT(blocks[blocks.size() - 3], 15);
    // ...and stands full (less the records' own bytes) when the copy is over.
    EXPECT_GE(blocks.back(), 24);
}

struct ReportCase {
    const char* name;
    std::int32_t requiredSize;
    std::int64_t packLength;
    std::int64_t before;
    std::vector<std::int32_t> chunks;
    std::vector<std::int16_t> blocks;  // of 25, after each chunk
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
class ProgressReport : public InstallTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ProgressReport, AddsTheChunkAndDrawsTheShareOfThePack) {
    const ReportCase& c = GetParam();
    load();
    wizard.RequiredSize = c.requiredSize;
    wizard.PackLength = c.packLength;
    wizard.ExtractedBytes = c.before;
    std::vector<std::int16_t> blocks;
    const int eventsBefore = m.windows.pendingEventRuns;
    std::int64_t total = c.before;
    for (std::int32_t chunk : c.chunks) {
        wizard.SPackC_ReceiveMsg810Info("C:\\x", 1, 1, chunk);
        total += chunk;
        EXPECT_EQ(wizard.ExtractedBytes, total);
        blocks.push_back(runBarBlocks());
    }
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(m.windows.pendingEventRuns - eventsBefore, static_cast<int>(c.chunks.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressReport,
    ::testing::Values(
        // A pack of a million bytes: each full chunk moves the bar by 12.8 %.
        ReportCase{"MillionBytePack", 1, 1000000, 0, std::vector<std::int32_t>(8, 128000), {3, 6, 9, 12, 16, 19, 22, 25}},
        ReportCase{"NoRequiredSizeIsFullAtOnce", 0, 1000000, 0, {0}, {25}},
        ReportCase{"NothingBehindTheProgramIsFull", 1, 0, 0, {10}, {25}},
        // Past 2^31 bytes the total stays positive.
        ReportCase{"PastTwoGigabytes", 1, 3000000000, 2147480000, {128000, 128000}, {17, 17}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallTest, DecompressionBarShowsWhichFileOfHowManyIsWorkedOn) {
    addFile("a.bin", "zlib", sample(100, 1));
    addFile("b.bin", "zlib", sample(100, 2));
    addFile("c.bin", "zlib", sample(100, 3));
    buildSetup();
    readyToInstall();
    std::vector<std::pair<std::int16_t, bool>> seen;  // blocks, whether file i is whole under its name
    m.windows.onPendingEvents = [&] {
        if (form.text(GUI4ProgressLabel) != "Decompressing, please wait...") return;
        const std::string file = std::string(kTarget) + static_cast<char>('a' + seen.size()) + ".bin";
        seen.emplace_back(runBarBlocks(), m.files.fileBytes(file) == expected[file]);
    };
    press(GUI4InstallCommand);
    m.windows.onPendingEvents = nullptr;
    // 33.3 %, 66.7 % and 100 % of 25 blocks, drawn for each file; each was
    // decoded as it was written and is in place already.
    EXPECT_EQ(seen, (std::vector<std::pair<std::int16_t, bool>>{{8, true}, {16, true}, {25, true}}));
}

// ---------------------------------------------------------------- failures

TEST_F(InstallTest, MissingScriptGivesTwoMessagesAndStaysOnPageFour) {
    addFile("demo.exe", "zlib", sample(1000, 1));
    script.RegistryEntries = {{kHkcu, "Software\\Demo", "Path", "x"}};
    buildSetup(false);
    install();

    ASSERT_EQ(messageTexts(), (std::vector<std::string>{"Error: InstallFile 'C:\\SETUP\\Install.dat' not found !",
                                                        kFailureMessage}));
    EXPECT_EQ(m.messages.shown[0].title, "setupclient");  // the program's application title
    EXPECT_EQ(m.messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(m.messages.shown[1].title, "Setup");
    EXPECT_EQ(m.messages.shown[1].icon, MessageIcon::Exclamation);
    EXPECT_EQ(m.messages.shown[1].buttons, MessageButtons::Ok);
    // Nothing decompressed, no registry value.
    EXPECT_NE(m.files.fileBytes(std::string(kTarget) + "demo.exe"), expected[std::string(kTarget) + "demo.exe"]);
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Demo"));

    EXPECT_EQ(statusTexts(), (std::vector<std::string>{"Copying files, please wait...", "Decompressing, please wait...",
                                                       "Error during installation !"}));
    EXPECT_EQ(m.clock.sleeps, (std::vector<std::uint32_t>{500, 250}));
    EXPECT_EQ(wizard.CurrentPage, 4);
    EXPECT_EQ(wizard.LastPage, 7);
    EXPECT_TRUE(form.isEnabled(GUIBackCommand));
    EXPECT_TRUE(form.isEnabled(GUINextCommand));
    EXPECT_TRUE(form.isEnabled(GUI4InstallCommand));
    // The user may go on regardless.
    next();
    EXPECT_EQ(wizard.CurrentPage, 5);
}

TEST_F(InstallTest, DiskFullDuringTheCopyFailsTheRunAndUndoesIt) {
    addFile("first.bin", "", sample(1000, 1));
    addFile("big.bin", "", sample(3 * 128000, 2));
    script.RegistryEntries = {{kHkcu, "Software\\Demo", "Path", "x"}};
    buildSetup();
    readyToInstall();
    m.files.setFreeSpace(200000); // fills up inside big.bin
    press(GUI4InstallCommand);

    // A full disk is the cause the long-standing text names.
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{kFailureMessage}));
    EXPECT_EQ(filesBelow(kTarget), std::vector<std::string>{});
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Demo"));
    EXPECT_EQ(statusTexts().back(), "Error during installation !");
    EXPECT_EQ(wizard.CurrentPage, 4);
}

// A pack may carry one target twice: the later bytes win, whether the earlier
// copy already stands under the name (it went there as it closed) or still
// waits to be decoded in place; a run that fails later takes both away.
struct TwiceCase {
    const char* name;
    const char* first;   // methods: "" plain and "zlib" go to the name at once, "lz77" waits
    const char* second;
    bool failsLater;
};
void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }
class TargetCarriedTwice : public InstallTest, public ::testing::WithParamInterface<TwiceCase> {};

TEST_P(TargetCarriedTwice, LaterBytesWinAndAFailedRunLeavesNeither) {
    const TwiceCase& c = GetParam();
    addFile("twice.txt", c.first, sample(3000, 1));
    addFile("twice.txt", c.second, sample(2500, 2));
    if (c.failsLater) {
        addFile("last.bin", "", sample(100, 3));
        m.files.failMoves(std::string(kTarget) + "last.bin");
    }
    buildSetup();
    install();

    if (c.failsLater) {
        EXPECT_EQ(wizard.CurrentPage, 4);
        EXPECT_EQ(filesBelow(kTarget), std::vector<std::string>{});
        return;
    }
    ASSERT_EQ(wizard.CurrentPage, 5);
    EXPECT_EQ(m.files.fileBytes(std::string(kTarget) + "twice.txt"), sample(2500, 2));
    // Neither the earlier copy nor a temporary name is left beside it.
    EXPECT_EQ(filesBelow(kTarget), std::vector<std::string>{"C:\\PROGRAM FILES\\DEMO\\TWICE.TXT"});
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetCarriedTwice,
                         ::testing::Values(TwiceCase{"PlacedThenPlaced", "", "zlib", false},
                                           TwiceCase{"WaitingThenPlaced", "lz77", "zlib", false},
                                           TwiceCase{"PlacedThenWaiting", "zlib", "lz77", false},
                                           TwiceCase{"WaitingThenWaiting", "lz77", "lz77", false},
                                           TwiceCase{"PlacedThenPlacedThenFailed", "", "", true},
                                           TwiceCase{"WaitingThenPlacedThenFailed", "lz77", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenFileCase {
    const char* name;
    bool damaged;  // else missing
};
void PrintTo(const BrokenFileCase& c, std::ostream* os) { *os << c.name; }
class BrokenListedFile : public InstallTest, public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(BrokenListedFile, FailsTheRunAndUndoesIt) {
    addFile("first.bin", "lz77", sample(4000, 1));
    if (GetParam().damaged) {
        std::vector<std::uint8_t> stored = compression::encode::CompressFile("zlib", sample(5000, 2)).value();
        for (std::size_t i = 70; i < stored.size(); i += 3) stored[i] ^= 0x5A;
        carried.emplace_back("%userdir%\\broken.bin", stored);
    }
    script.Files.push_back({"", "%userdir%\\broken.bin", false});
    addFile("last.bin", "huffman", sample(3000, 3));
    script.RegistryEntries = {{kHkcu, "Software\\Demo", "Path", "x"}};
    buildSetup();
    install();

    // Nothing of the application is left, no temporary file either.
    EXPECT_EQ(filesBelow(kTarget), std::vector<std::string>{});
    ASSERT_FALSE(m.messages.shown.empty());
    EXPECT_EQ(m.messages.shown.back().text, kFailureMessage);
    if (!GetParam().damaged) {
        EXPECT_EQ(m.messages.shown.size(), 1u);  // no message of its own
    }
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Demo"));
    EXPECT_EQ(form.text(GUI4ProgressLabel), "Error during installation !");
    EXPECT_EQ(wizard.CurrentPage, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenListedFile,
                         ::testing::Values(BrokenFileCase{"Missing", false}, BrokenFileCase{"DamagedData", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallTest, AbortAnsweredYesDuringTheCopyUndoesTheRunAndEnds) {
    addFile("demo.exe", "", sample(4 * 128000, 1));
    addFile("late.bin", "", sample(1000, 2));
    buildSetup();
    readyToInstall();
    m.files.addFile(std::string(kTarget) + "demo.exe", "the version before");
    m.windows.onPendingEvents = [&] {
        // Once the script is out and the big file is half copied.
        if (wizard.ExtractedBytes >= 2 * 128000 && m.messages.shown.empty()) {
            m.messages.answers = {MessageResult::Yes};
            press(GUIAbortCommand);
        }
    };
    std::vector<std::string> leftAtTheEnd;
    bool scriptLeft = true;
    onEnd = [&] {
        scriptLeft = m.files.isFile(kScriptPath);
        leftAtTheEnd = filesBelow(kTarget);
    };
    press(GUI4InstallCommand);
    m.windows.onPendingEvents = nullptr;
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Are you sure you want to abort the installation ?"}));
    EXPECT_FALSE(scriptLeft);
    // The file that was there before is back as it was; nothing else.
    EXPECT_EQ(leftAtTheEnd, (std::vector<std::string>{"C:\\PROGRAM FILES\\DEMO\\DEMO.EXE"}));
    EXPECT_EQ(m.files.fileText(std::string(kTarget) + "demo.exe"), "the version before");
    EXPECT_EQ(wizard.exitCode(), client::SetupExitCode::Cancelled);
}

} // namespace
} // namespace wizardtest
