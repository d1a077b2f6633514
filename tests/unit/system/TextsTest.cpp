// The one table of the programs' texts: looked up by key, filled, carried,
// and the uninstaller's texts file.
#include "shared/texts/Texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using texts::TextId;

// TearDown restores every default after each test, because Text_Set and UninstallTexts_Apply
// change one shared table that later tests compare against.
struct TextsTest : ::testing::Test {
    void TearDown() override { texts::Text_ResetAll(); }
};

// For every id, keys must be strictly ascending, Text_Find must return the key's own id, each
// default must parse for placeholders, and Text gives the default when nothing is set. The unknown
// keys show that matching is exact and case-sensitive: a trailing blank, a capital or the empty
// key finds nothing.
TEST_F(TextsTest, EveryKeyIsFoundAndEveryDefaultIsWellFormed) {
    for (std::size_t i = 0; i < texts::kTextCount; ++i) {
        const auto id = static_cast<TextId>(i);
        const texts::TextInfo& info = texts::Text_Info(id);
        SCOPED_TRACE(info.key);
        if (i > 0) {
            EXPECT_LT(std::string(texts::Text_Info(static_cast<TextId>(i - 1)).key), info.key) << "not sorted";
        }
        EXPECT_EQ(texts::Text_Find(info.key), id);
        EXPECT_TRUE(texts::Text_Placeholders(info.text)) << info.text;
        EXPECT_EQ(texts::Text(id), info.text);
    }
    for (const char* unknown : {"", "page1", "page1.welcome ", "Page1.welcome", "zzz", "button.abort_tipp"})
        EXPECT_FALSE(texts::Text_Find(unknown)) << unknown;
}

// Text_Placeholders lists each distinct name once, in first-seen order. It returns nullopt for a
// lone brace, empty braces, a capital letter or a blank inside.
TEST_F(TextsTest, PlaceholdersAreFoundAndFilled) {
    const struct {
        const char* text;
        std::optional<std::vector<std::string>> names;
    } cases[] = {
        {"no placeholder", std::vector<std::string>{}},
        {"{name} at {path}, {name} again", std::vector<std::string>{"name", "path"}},
        {"{installed_version}", std::vector<std::string>{"installed_version"}},
        {"an open { brace", std::nullopt},
        {"a closing } brace", std::nullopt},
        {"empty {}", std::nullopt},
        {"{Name} is no name", std::nullopt},
        {"{na me}", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(texts::Text_Placeholders(c.text), c.names) << c.text;

    // Fill replaces only the names it is given and leaves {other} in place. It does not rescan
    // substituted values, so the {name} inside the path stays literal.
    EXPECT_EQ(texts::Fill("{name} in '{path}' ({other})", {{"name", "Demo"}, {"path", "C:\\{name}"}}),
              "Demo in 'C:\\{name}' ({other})");
    EXPECT_EQ(texts::Say(TextId::Title, {{"name", "Demo"}, {"version", "2.2"}}), "Demo Installation v2.2");
    // Text_Set overrides the default that Say fills, and setting nullopt brings the default back.
    texts::Text_Set(TextId::Title, "Installation von {name} {version}");
    EXPECT_EQ(texts::Say(TextId::Title, {{"name", "Demo"}, {"version", "1.0"}}), "Installation von Demo 1.0");
    texts::Text_Set(TextId::Title, std::nullopt);
    EXPECT_EQ(texts::Text(TextId::Title), "{name} Installation v{version}");
}

// Text_Carry writes backslash, tab and every line-break form as backslash escapes, so a text fits
// on one line. Text_Uncarry turns each \n back into CRLF, which is why a lone CR or LF comes back
// as CRLF. A trailing backslash, an unknown escape, a raw break or a control byte makes Uncarry
// fail.
TEST_F(TextsTest, CarriedTextsHoldNoControlCharacters) {
    const struct {
        std::string text, carried, back;
    } cases[] = {
        {"plain", "plain", "plain"},
        {"a\r\nb\nc\rd", "a\\nb\\nc\\nd", "a\r\nb\r\nc\r\nd"},
        {"C:\\Programme\\", "C:\\\\Programme\\\\", "C:\\Programme\\"},
        {"tab\there", "tab\\there", "tab\there"},
        {"\u00fc\u6587\U0001F600", "\u00fc\u6587\U0001F600", "\u00fc\u6587\U0001F600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts::Text_Carry(c.text), c.carried);
        EXPECT_EQ(texts::Text_Uncarry(c.carried), c.back);
    }
    for (const char* bad : {"ends in \\", "\\x", "raw\nbreak", "nul\x01"})
        EXPECT_FALSE(texts::Text_Uncarry(bad)) << bad;
}

// The file holds one key=carried-text line per entry, each ending in CRLF. Applying it still
// succeeds while it skips unknown keys, lines without '=' and values that fail to uncarry, so
// uninstall.wait keeps its default.
TEST_F(TextsTest, TheUninstallersTextsFileSetsWhatItKnows) {
    const std::string file = texts::UninstallTexts_Write(
        {{TextId::UninstallQuestion, "M\u00f6chten Sie '{name}' wirklich entfernen?"},
         {TextId::UninstallRemoved, "Entfernt.\nFertig."}});
    EXPECT_EQ(file, "uninstall.question=M\u00f6chten Sie '{name}' wirklich entfernen?\r\n"
                    "uninstall.removed=Entfernt.\\nFertig.\r\n");

    // A newer setup's keys and lines that are no text are passed over.
    ASSERT_TRUE(texts::UninstallTexts_Apply(file + "uninstall.someday=x\r\nno equals sign\r\nuninstall.wait=bad\\\r\n"));
    EXPECT_EQ(texts::Text(TextId::UninstallQuestion), "M\u00f6chten Sie '{name}' wirklich entfernen?");
    EXPECT_EQ(texts::Text(TextId::UninstallRemoved), "Entfernt.\r\nFertig.");
    EXPECT_EQ(texts::Text(TextId::UninstallWait), "Please wait, uninstalling...");

    // A file that is not UTF-8 sets nothing.
    texts::Text_ResetAll();
    // A file that is not UTF-8 is refused whole: nothing is set and the named key keeps its
    // default.
    EXPECT_FALSE(texts::UninstallTexts_Apply("uninstall.removed=Entfernt \xFC\r\n"));
    EXPECT_EQ(texts::Text(TextId::UninstallRemoved), "Application has been removed successfully.");
}

// Each key must appear in docs/texts.md as a backticked table cell. ASSERT_TRUE(in) after the read
// fails the test if the file could not be opened or read.
TEST_F(TextsTest, TheDocumentationListsEveryKey) {
    std::ifstream in(INSTALLER_SOURCE_DIR "/docs/texts.md");
    std::ostringstream doc;
    doc << in.rdbuf();
    ASSERT_TRUE(in) << "docs/texts.md";
    for (std::size_t i = 0; i < texts::kTextCount; ++i) {
        const std::string key = texts::Text_Info(static_cast<TextId>(i)).key;
        EXPECT_NE(doc.str().find("| `" + key + "` |"), std::string::npos) << key << " is not in docs/texts.md";
    }
}

} // namespace
