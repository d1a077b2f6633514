// The words a setup carries in its pack (texts, licence, version): what the
// tool writes comes back as written; packs without them, and records where
// the setup does not take them, leave the defaults; the extractor and the
// pack check pass the records over.
#include "client/LicenseText.h"
#include "client/pack/CarriedTexts.h"
#include "client/pack/PackChecks.h"
#include "tests/unit/pack/ExtractorFixture.h"

namespace {

using namespace packtest;
using texts::TextId;

struct CarriedTextsTest : ExtractorFixture {
    void TearDown() override {
        texts::Text_ResetAll();
        pack::CarriedTexts_Apply({});
    }
    // A setup file as the tool writes it: the carried words first, then a file.
    void putSetup(const pack::CarriedTexts& carried, shared::TextForm form = shared::TextForm::Utf8) {
        pack::PackWriter w(pack::PackChecks::Crc32c, form);
        pack::CarriedTexts_Write(w, carried);
        w.writeFile("%userdir%\\a.txt", bytesOf("data"));
        std::vector<std::uint8_t> bytes = pattern(imageSize, 1);
        const auto packBytes = w.sealed();
        bytes.insert(bytes.end(), packBytes.begin(), packBytes.end());
        m.files.addFile(exe, bytes);
    }
    pack::CarriedTexts read() { return pack::CarriedTexts_Read(m.files, exe); }
};

// A licence of many parts whose part boundaries fall inside characters.
std::string longLicence() {
    std::string text;
    for (int i = 0; text.size() < 3 * pack::kLicencePartBytes + 100; ++i)
        text += "Paragraph " + std::to_string(i) + ": Gew\u00e4hrleistung \u2014 \u6587\u4ef6 \U0001F600 \\ back\n";
    return text;
}

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(CarriedTextsTest, WhatTheToolWritesComesBack) {
    const std::string licence = longLicence();
    pack::CarriedTexts carried;
    carried.version = "1.4.2-beta";
    carried.texts = {{TextId::Page1Welcome, "Willkommen!"},
                     {TextId::Page3Text, "Zeile eins\r\nZeile zwei\nC:\\Pfad {name}"},
                     {TextId::ButtonNext, "Weiter >"}};
    carried.licence = licence;
    putSetup(carried);

    const pack::CarriedTexts got = read();
    EXPECT_EQ(got.version, "1.4.2-beta");
    ASSERT_EQ(got.texts.size(), 3u);
    EXPECT_EQ(got.texts[0], (std::pair<TextId, std::string>{TextId::Page1Welcome, "Willkommen!"}));
    // Line breaks come back as CR LF, whichever the manifest had.
    EXPECT_EQ(got.texts[1].second, "Zeile eins\r\nZeile zwei\r\nC:\\Pfad {name}");
    EXPECT_EQ(got.texts[2].second, "Weiter >");
    EXPECT_EQ(got.licence, withCrLf(licence));

    // The pack stays whole, and the extractor passes the records over.
    EXPECT_EQ(pack::Pack_Verify(m.files, exe).state, pack::PackState::Whole);
    EXPECT_EQ(extract(), pack::AfterRun::Continue);
    EXPECT_EQ(m.files.fileBytes(target + "\\a.txt"), bytesOf("data"));

    pack::CarriedTexts_Apply(got);
    EXPECT_EQ(texts::Text(TextId::Page1Welcome), "Willkommen!");
    EXPECT_EQ(texts::Text(TextId::Page1Intro), "Congratulations for purchasing {name}.");
    EXPECT_EQ(pack::CarriedTexts_Licence(), withCrLf(licence));
    EXPECT_EQ(pack::CarriedTexts_Version(), "1.4.2-beta");
}

TEST_F(CarriedTextsTest, PacksWithoutWordsShowTheDefaults) {
    const struct {
        const char* name;
        std::function<void()> put;
    } cases[] = {
        {"no setup file", [] {}},
        {"a pack without the records", [&] { putSetup({}); }},
        {"records in a pack without the UTF-8 mark",
         [&] {
             pack::CarriedTexts c;
             c.version = "9";
             c.texts = {{TextId::Page1Welcome, "x"}};
             c.licence = "L";
             putSetup(c, shared::TextForm::CodePage1252);
         }},
        {"records behind the first command",
         [&] {
             pack::PackWriter w(pack::PackChecks::Crc32c);
             w.writeFile("%userdir%\\a.txt", bytesOf("data"));
             w.record(pack::kSetupTextCode, "", "9", pack::kSetupVersionKind);
             w.record(pack::kSetupTextCode, "page1.welcome", "x", pack::kSetupTextKind);
             putProgram(w);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.files.deleteFile(exe);
        c.put();
        const pack::CarriedTexts got = read();
        EXPECT_FALSE(got.version);
        EXPECT_TRUE(got.texts.empty());
        EXPECT_FALSE(got.licence);
        pack::CarriedTexts_Apply(got);
        EXPECT_EQ(pack::CarriedTexts_Licence(), client::kLicenseAgreement);
        EXPECT_EQ(pack::CarriedTexts_Version(), "2.2");
    }
}

TEST_F(CarriedTextsTest, RecordsThatMakeNoSenseArePassedOver) {
    pack::PackWriter w(pack::PackChecks::Crc32c);
    w.record(pack::kSetupTextCode, "page9.unknown", "x", pack::kSetupTextKind);        // a newer setup's key
    w.record(pack::kSetupTextCode, "page1.welcome", "bad \\q escape", pack::kSetupTextKind);
    w.record(pack::kSetupTextCode, "page1.intro", "Hallo {name}.", pack::kSetupTextKind);
    w.record(pack::kSetupTextCode, "1", "Teil eins ", pack::kSetupLicenceKind);
    w.record(pack::kSetupTextCode, "3", "Teil drei", pack::kSetupLicenceKind);         // part 2 missing
    w.record(pack::kSetupTextCode, "", "", "SOMETHING-NEW");
    w.writeFile("%userdir%\\a.txt", bytesOf("data"));
    putProgram(w);

    const pack::CarriedTexts got = read();
    ASSERT_EQ(got.texts.size(), 1u);
    EXPECT_EQ(got.texts[0], (std::pair<TextId, std::string>{TextId::Page1Intro, "Hallo {name}."}));
    // A licence with a part missing is not shown half: the built-in one is.
    EXPECT_FALSE(got.licence);
}

} // namespace
