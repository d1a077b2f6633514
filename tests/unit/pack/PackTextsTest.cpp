// The texts of a pack: UTF-8 where the pack carries the UTF-8 mark, code page
// 1252 (converted to UTF-8 on reading) where it does not; a marked pack whose
// text is not UTF-8 is damaged.
#include "client/pack/PackChecks.h"
#include "client/pack/PackWalk.h"
#include "tests/unit/FixtureFiles.h"
#include "tests/unit/pack/ExtractorFixture.h"

namespace {

using namespace packtest;
using pack::PackState;
using shared::TextForm;

struct PackTextsFixture : ExtractorFixture {
    // The records the walk gives, from the start of the setup program file.
    std::vector<pack::WalkedRecord> walk(TextForm* form = nullptr) {
        pack::PackWalk w(m.files, exe, 1, pack::stored::kPackKey);
        std::vector<pack::WalkedRecord> records;
        while (auto r = w.next()) records.push_back(*r);
        if (form) *form = w.textForm();
        return records;
    }
    // A pack of: the marker, `before` (raw records), a file and a window to
    // close; checked: as the tool writes packs (PackCheck, mark, FileCheck).
    void putPack(const std::string& before, const std::string& target, const std::string& title, bool checked) {
        pack::PackWriter w(checked ? pack::PackChecks::Crc32c : pack::PackChecks::None,
                           checked ? TextForm::Utf8 : TextForm::CodePage1252);
        w.raw(before);
        w.writeFile(target, bytesOf("data"));
        w.closeWindow(title);
        std::vector<std::uint8_t> bytes = pattern(imageSize, 1);
        const auto packBytes = w.sealed();
        bytes.insert(bytes.end(), packBytes.begin(), packBytes.end());
        m.files.addFile(exe, bytes);
    }
};

TEST_F(PackTextsFixture, TheMarkDecidesHowTextsAreRead) {
    const std::string mark = pack::Utf8Mark_Encode();
    const struct {
        const char* name;
        bool checked;              // as the tool writes packs: PackCheck, mark, FileChecks
        std::string before;        // records between the marker (or the mark) and the file
        std::string target, title; // as stored
        TextForm form;
        std::string readTarget, readTitle;
    } cases[] = {
        {"no mark: code page 1252", false, "", "%userdir%\\Caf\xE9 \x80.txt", "Men\xFC", TextForm::CodePage1252,
         "%userdir%\\Caf\u00e9 \u20ac.txt", "Men\u00fc"},
        {"no mark: UTF-8 bytes are 1252 letters", false, "", "%userdir%\\Caf\xC3\xA9.txt", "x",
         TextForm::CodePage1252, "%userdir%\\Caf\u00c3\u00a9.txt", "x"},
        {"mark behind the marker", false, mark, "%userdir%\\\u0414\u043e\u043a.txt", "\u6587\u4ef6 \U0001F600",
         TextForm::Utf8, "%userdir%\\\u0414\u043e\u043a.txt", "\u6587\u4ef6 \U0001F600"},
        {"mark behind the PackCheck", true, "", "%userdir%\\\u00e9.txt", "t", TextForm::Utf8, "%userdir%\\\u00e9.txt",
         "t"},
        {"mark behind a command: not a mark", false, pack::PackRecord_Encode(818, "1", "") + mark,
         "%userdir%\\Caf\xE9.txt", "t", TextForm::CodePage1252, "%userdir%\\Caf\u00e9.txt", "t"},
        {"a mark of another name", false, pack::PackRecord_Encode(822, "", "", "UTF-16"), "%userdir%\\Caf\xE9.txt",
         "t", TextForm::CodePage1252, "%userdir%\\Caf\u00e9.txt", "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putPack(c.before, c.target, c.title, c.checked);
        TextForm form = TextForm::Utf8;
        const auto records = walk(&form);
        EXPECT_EQ(form, c.form);
        ASSERT_GE(records.size(), 2u);
        const auto& file = records[records.size() - 2];
        EXPECT_EQ(file.parsed.Code, 810);
        EXPECT_EQ(file.parsed.Text2, c.readTarget);
        EXPECT_EQ(records.back().parsed.Text2, c.readTitle);
        // The extractor writes the file under its name in UTF-8.
        ASSERT_EQ(extract(), pack::AfterRun::Continue);
        std::string written = c.readTarget;
        written.replace(0, std::string("%userdir%").size(), target);
        EXPECT_EQ(m.files.fileText(written), "data") << written;
        EXPECT_NE(pack::Pack_Verify(m.files, exe).state, PackState::Damaged);
    }
}

TEST_F(PackTextsFixture, AMarkedPackWhoseTextIsNotUtf8IsDamaged) {
    const std::string mark = pack::Utf8Mark_Encode();
    for (const std::string& bad : {std::string("%userdir%\\Caf\xE9.txt"), std::string("%userdir%\\\xED\xA0\x80.txt"),
                                   std::string("%userdir%\\\xC0\xAF.txt")}) {
        SCOPED_TRACE(bad);
        // The file's data hold a record: they are passed over all the same.
        const std::string data = pack::PackRecord_Encode(814, "C:\\victim.txt", "") + "tail";
        pack::PackWriter w(pack::PackChecks::None, TextForm::Utf8);
        w.record(810, bad, std::to_string(data.size()));
        w.raw(data);
        w.writeFile("%userdir%\\next.txt", bytesOf("next"));
        putProgram(w);
        m.files.addFile("C:\\victim.txt", "mine");

        const auto records = walk();
        ASSERT_EQ(records.size(), 3u); // the mark, the damaged record, next.txt
        EXPECT_TRUE(records[1].textNotUtf8);
        EXPECT_EQ(records[1].parsed.Code, 0);
        EXPECT_EQ(records[1].parsed.Text2, "");
        EXPECT_EQ(records[1].dataSize, static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(records[2].parsed.Text2, "%userdir%\\next.txt");
        ASSERT_EQ(extract(), pack::AfterRun::Continue);
        EXPECT_EQ(m.files.fileText("C:\\victim.txt"), "mine");
        EXPECT_EQ(m.files.fileText(target + "\\next.txt"), "next");

        const auto verdict = pack::Pack_Verify(m.files, exe);
        EXPECT_EQ(verdict.state, PackState::Damaged);
        EXPECT_EQ(verdict.problem, "the pack is marked UTF-8, but a record's text is not UTF-8");
    }
}

// The setup in tests/fixtures/cp1252, made before texts became UTF-8: its
// pack passes its checks and its targets read in UTF-8.
TEST_F(PackTextsFixture, AnOldSetupsPackIsWholeAndItsNamesReadInUtf8) {
    m.files.addFile(exe, fixtures::fixtureBytes("cp1252/Setup.exe"));
    EXPECT_EQ(pack::Pack_Verify(m.files, exe).state, PackState::Whole);
    TextForm form = TextForm::Utf8;
    std::vector<std::string> targets;
    for (const auto& r : walk(&form))
        if (r.parsed.Code == 810) targets.push_back(r.parsed.Text2);
    EXPECT_EQ(form, TextForm::CodePage1252);
    EXPECT_EQ(targets, (std::vector<std::string>{"%userdir%\\Caf\u00e9 Men\u00fc.txt",
                                                 "%userdir%\\\u00dcbersicht\\Stra\u00dfe.txt",
                                                 "%userdir%\\Uninstall.exe", "%currentdir%\\Install.dat"}));
}

} // namespace
