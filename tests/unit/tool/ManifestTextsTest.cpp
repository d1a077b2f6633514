// The manifest's [texts] table and licence: what is taken, what is refused
// (with the manifest's file and line, and the key), and the fit of texts in
// their controls.
#include "tool/manifest/Manifest.h"
#include "tool/manifest/ManifestTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using texts::TextId;

struct ManifestTextsTest : ::testing::Test {
    fs::path folder = fs::temp_directory_path() / ("manifest-texts-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::create_directories(folder);
        std::ofstream(folder / "app.exe") << "MZ";
    }
    void TearDown() override { fs::remove_all(folder); }
    // A manifest: the application and one file, then `more` (from line 7 on).
    manifest::LoadResult parse(const std::string& more) {
        const std::string text = "[application]\n"
                                 "name = \"Demo\"\n"
                                 "version = \"1.0\"\n"
                                 "[[files]]\n"
                                 "source = \"app.exe\"\n"
                                 "target = '%userdir%\\app.exe'\n" +
                                 more;
        // The path names a file that is never written. Errors begin with it, as where() rebuilds,
        // and the licence test shows that a relative licence file is read from its folder.
        return manifest::Manifest_Parse(text, folder / "app.toml");
    }
    // Builds the prefix every error carries; for example, where(8) gives "<folder>/app.toml:8: ".
    std::string where(int line) const { return (folder / "app.toml").string() + ":" + std::to_string(line) + ": "; }
};

TEST_F(ManifestTextsTest, TextsAreTakenByKey) {
    // The five keys are written in an order unlike the expected vector's, so the comparison below
    // also checks that the stored order is not the manifest's.
    const auto loaded = parse("[texts]\n"
                              "\"page1.welcome\" = \"Willkommen!\"\n"
                              "\"page1.intro\" = \"Danke f\u00fcr {name}.\"\n"
                              "\"message.not_valid_directory\" = \"{path} geht nicht.\\nBitte einen anderen Ordner.\"\n"
                              "\"uninstall.question\" = \"'{name}' entfernen?\"\n"
                              "title = \"{name} {version} einrichten\"\n");
    // ASSERT stops the test before manifest is dereferenced; the streamed message shows the first
    // error, or nothing when the error list is empty.
    ASSERT_TRUE(loaded.manifest) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    // In the order of their keys, whatever the manifest's.
    const std::vector<std::pair<TextId, std::string>> expected = {
        {TextId::MessageNotValidDirectory, "{path} geht nicht.\nBitte einen anderen Ordner."},
        {TextId::Page1Intro, "Danke f\u00fcr {name}."},
        {TextId::Page1Welcome, "Willkommen!"},
        {TextId::Title, "{name} {version} einrichten"},
        {TextId::UninstallQuestion, "'{name}' entfernen?"}};
    // The whole vector is compared, so content and order both count. The manifest's "\\n" is a
    // TOML escape and arrives as a real line break, while placeholders such as {path} and {name}
    // are stored unreplaced.
    EXPECT_EQ(loaded.manifest->texts, expected);
}

// Each case is one faulty fragment that must make the parse fail with exactly one error. The line
// is 8 where the bad entry follows its header, and 7 for "[[texts]]", where the header itself is
// the fault.
TEST_F(ManifestTextsTest, FaultyTextsAreRefusedWithLineAndKey) {
    const struct {
        const char* name;
        std::string table; // from line 7 on
        int line;
        std::string message;
    } cases[] = {
        {"unknown key", "[texts]\n\"page1.wellcome\" = \"x\"\n", 8,
         "unknown key 'page1.wellcome' in [texts] (docs/texts.md lists the keys)"},
        {"a placeholder dropped", "[texts]\n\"page1.intro\" = \"Hallo.\"\n", 8,
         "[texts] 'page1.intro' drops the placeholder {name} of its default"},
        {"a placeholder added", "[texts]\n\"message.enough\" = \"Genug, {name}!\"\n", 8,
         "[texts] 'message.enough' adds the placeholder {name} (this text has none)"},
        {"another placeholder", "[texts]\n\"message.launch_failed\" = \"Fehler: {pfad}\"\n", 8,
         "[texts] 'message.launch_failed' drops the placeholder {path} of its default"},
        {"a brace that starts none", "[texts]\n\"page1.intro\" = \"{name} {\"\n", 8,
         "[texts] 'page1.intro' holds a '{' or '}' that is no placeholder (placeholders are a name in braces, e.g. "
         "{name}; this text has {name})"},
        {"not a text", "[texts]\n\"page1.welcome\" = 3\n", 8, "[texts] 'page1.welcome' must be a text in quotes"},
        {"a control character", "[texts]\n\"page1.welcome\" = \"a\\tb\"\n", 8,
         "[texts] 'page1.welcome' holds a control character other than a line break"},
        {"a button's text too long", "[texts]\n\"button.next\" = \"Weiter zum n\u00e4chsten Schritt >\"\n", 8,
         "[texts] 'button.next' is too long for its place in the window (docs/texts.md: Long texts)"},
        {"a check box on two lines", "[texts]\n\"page5.desktop\" = \"Verkn\u00fcpfung\\nauf dem Desktop\"\n", 8,
         "[texts] 'page5.desktop' is too long for its place in the window (docs/texts.md: Long texts)"},
        {"a page text beyond its label", "[texts]\n\"page1.intro\" = \"" + std::string(400, 'w') + " {name}\"\n", 8,
         "[texts] 'page1.intro' is too long for its place in the window (docs/texts.md: Long texts)"},
        {"the uninstaller's line", "[texts]\n\"uninstall.wait\" = \"" + std::string(60, 'x') + "\"\n", 8,
         "[texts] 'uninstall.wait' is too long for its place in the window (docs/texts.md: Long texts)"},
        {"texts not a table", "[[texts]]\n", 7, "'texts' must be written as a [texts] table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = parse(c.table);
        // A refused text leaves no manifest at all, not a manifest without that text.
        EXPECT_FALSE(loaded.manifest);
        // Comparing whole vectors checks that the fault is reported once and that no second error
        // comes with it.
        EXPECT_EQ(loaded.errors, std::vector<std::string>{where(c.line) + c.message});
    }
}

// Every one of the kTextCount defaults is checked twice. The long name is 33 bytes, just under the
// limit, and "10.4.17" stands in for {version}, so the placeholders are measured with realistic
// substitutions.
TEST_F(ManifestTextsTest, EveryDefaultFitsItsControl) {
    // The defaults with a usual name and a long one (the name's limit is 35 bytes).
    for (const std::string name : {"Demo", "Application With A Long Long Name"})
        for (std::size_t i = 0; i < texts::kTextCount; ++i) {
            // Each index below kTextCount is cast to a TextId, so the loop reaches every id only
            // if the ids are numbered 0 to kTextCount-1.
            const auto id = static_cast<TextId>(i);
            // TextFits is given the id, which picks the control, the default text with its
            // placeholders unreplaced, and the name and version to put into it.
            EXPECT_TRUE(manifest::TextFits(id, texts::Text_Info(id).text, name, "10.4.17"))
                << texts::Text_Info(id).key << " with " << name;
        }
    // A message box takes any length.
    EXPECT_TRUE(manifest::TextFits(TextId::MessageNotValidDirectory, std::string(3000, 'x'), "Demo", ""));
    // A label wraps its words.
    EXPECT_TRUE(manifest::TextFits(TextId::Page1Intro, "Vielen Dank, dass Sie sich f\u00fcr {name} entschieden haben.",
                                   "Demo", ""));
}

// LicenceText_Check returns the normalised text, or nullopt when it refuses, and then fills
// `problem`. Every accepted case expects an empty problem.
TEST_F(ManifestTextsTest, TheLicenceIsPlainUtf8) {
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::string> text;
        std::string problem;
    } cases[] = {
        {"CR LF and lone CR made LF", "Eins\r\nZwei\rDrei\n", "Eins\nZwei\nDrei\n", ""},
        {"byte-order mark dropped", "\xEF\xBB\xBFGPL\tv3\f\nmore", "GPL\tv3\nmore", ""},
        {"non-ASCII kept", "Gew\u00e4hrleistung \u6587\n", "Gew\u00e4hrleistung \u6587\n", ""},
        {"not UTF-8", "line one\r\nline two\r\nab\xE4 c\r\n", std::nullopt,
         "line 3, byte 3: not UTF-8 (save the licence as UTF-8)"},
        {"a cut character at the end", "ok\n\xE6\x96", std::nullopt, "line 2, byte 1: not UTF-8 (save the licence as UTF-8)"},
        {"a control character", "a\nb\x01", std::nullopt,
         "line 2, byte 2: a control character (only line breaks and tabs are plain text)"},
        {"empty", " \r\n\r\n", std::nullopt, "the licence is empty"},
        {"too long", std::string(300 * 1024, 'x'), std::nullopt, "longer than 256 KB, the most a setup carries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `problem` is made fresh for each case, so an empty expected value shows that the check
        // wrote nothing into it.
        std::string problem;
        EXPECT_EQ(manifest::LicenceText_Check(c.bytes, problem), c.text);
        EXPECT_EQ(problem, c.problem);
    }

    // In the manifest: the file's line is the licence key's.
    std::ofstream(folder / "LIZENZ.txt", std::ios::binary) << "Zeile\r\n\xFF\r\n";
    auto loaded = manifest::Manifest_Parse("[application]\nname = \"Demo\"\nlicence = \"LIZENZ.txt\"\n[[files]]\n"
                                      "source = \"app.exe\"\ntarget = '%userdir%\\app.exe'\n",
                                      folder / "app.toml");
    EXPECT_EQ(loaded.errors, std::vector<std::string>{where(3) + "licence file 'LIZENZ.txt': line 2, byte 1: not UTF-8 "
                                                                 "(save the licence as UTF-8)"});
    // Opening the stream again truncates the file, so the second parse sees only the valid text.
    std::ofstream(folder / "LIZENZ.txt", std::ios::binary) << "Zeile eins\r\nZeile zwei\r\n";
    loaded = manifest::Manifest_Parse("[application]\nname = \"Demo\"\nlicence = \"LIZENZ.txt\"\n[[files]]\n"
                                      "source = \"app.exe\"\ntarget = '%userdir%\\app.exe'\n",
                                      folder / "app.toml");
    ASSERT_TRUE(loaded.manifest);
    // The licence is stored normalised, with each CR LF made LF.
    EXPECT_EQ(loaded.manifest->licenceText, "Zeile eins\nZeile zwei\n");
}

} // namespace
